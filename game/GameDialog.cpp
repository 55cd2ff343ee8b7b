/*
 * Runs the game window from creation to teardown, paints its skinned frame and places its
 * children. RunModal creates the window hidden, sets it up, loops until it ends and then destroys
 * it. Painting, hit testing and layout all depend on m_mode: full screen gives the page the whole
 * area, maximised keeps just the top edge, and the normal state has all eight edge pictures. These
 * three share the edge sizes, so a change in one must be matched in the others.
 */
#include "game/GameDialog.h"

#include <algorithm>

#include "base/FixedText.h"
#include "browser/WebBrowserEx.h"
#include "game/GameDialogCallback.h"
#include "game/GmChatWnd.h"
#include "game/ServerListDlg.h"
#include "toolkit/CxSkinButton.h"

using platform::Rect;

CGameDialog::CGameDialog(platform::Platform& platform, SkinConfig& skin) : m_platform(platform), m_skin(skin) {
    m_callback = std::make_unique<GameDialogCallback>(*this);
    const char* domain = m_skin.GetGlobals().gameDomain;
    // An empty domain in the skin selects the built-in one.
    m_gameDomain = domain[0] ? domain : kDefaultGameDomain;
}

// Covers a dialog that never ran; after RunModal the cleared flags and null pointers leave little
// to do.
CGameDialog::~CGameDialog() { DestroyWindows(); }

void CGameDialog::SetStartUrl(const std::string& url) { CopyFixedText(m_startUrl, url.c_str()); }

void CGameDialog::RunModal() {
    platform::Ui& ui = m_platform.GetUi();
    platform::TopLevelSpec spec;
    spec.rect = ui.WorkArea();
    // Hidden at first, so that the player does not see the window being built.
    spec.visible = false;
    m_window = ui.CreatePopupWindow(spec, *this);
    if (!m_window) return;
    // A set-up that stops early still leaves a window the player can close.
    OnInitDialog();
    if (!m_window->IsVisible()) m_window->Show(platform::ShowCommand::ShowNormal);
    ui.RunModal(*m_window);
    DestroyWindows();
}

// Runs from the children to the frame. The tray icon and the hot key are released by the window's
// id, so both must go while m_window still exists. Each flag is cleared and each pointer reset,
// which lets the method run a second time.
void CGameDialog::DestroyWindows() {
    platform::Ui& ui = m_platform.GetUi();
    StopGmFlash();
    if (m_window && m_trayIconShown) ui.RemoveTrayIcon(m_window->Id(), kTrayIconId);
    m_trayIconShown = false;
    if (m_window && m_hotKeyRegistered) ui.UnregisterHotKey(m_window->Id(), kHotKeyId);
    m_hotKeyRegistered = false;
    m_layoutReady = false;
    // A plain pointer to the browser's view; it must not outlive m_browser, which is reset below.
    m_savedFocus = nullptr;
    // The name has nowhere to show any more.
    m_userNameRequest.Cancel();
    m_serverPanel.reset();
    m_gmChat.reset();
    // The page caller points into the browser's view.
    m_page = CWebPage();
    m_browser.reset();
    m_buttons.clear();
    m_startCheckBox.reset();
    m_logo.reset();
    m_window.reset();
}

CxSkinButton* CGameDialog::FindButtonByType(ButtonType type) const {
    for (const auto& button : m_buttons) {
        if (button->GetButtonType() == static_cast<int>(type)) return button.get();
    }
    return nullptr;
}

// The result points into the skin's own vector, so it holds only while that vector is unchanged. A
// negative or too large index gives null.
const GameButtonEntry* CGameDialog::RecordOf(const CxSkinButton& button) const {
    const std::vector<GameButtonEntry>& records = m_skin.GetGameButtons();
    const std::int32_t index = button.GetRecordIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= records.size()) return nullptr;
    return &records[static_cast<std::size_t>(index)];
}

bool CGameDialog::HasShortcut(int slot) const {
    return slot >= 0 && slot < kShortcutSlots && m_shortcutHandlers[static_cast<std::size_t>(slot)] != nullptr;
}

// ---- Painting ----

void CGameDialog::OnPaint(platform::Canvas& canvas) {
    if (!m_window || m_window->IsMinimized() || m_mode.fullScreen) return;
    const Rect client = m_window->GetClientRect();
    PaintFrame(canvas, client.Width(), client.Height());
    PaintTitle(canvas);
    if (m_userName[0]) {
        // The name ends where the server-list button's configured x is, on the
        // title's line, whether that button is shown or not.
        const GlobalSettings& globals = m_skin.GetGlobals();
        // The box is 100 wide: with serverListX at 500 it runs from 400 to 500, and the
        // right-aligned name ends at 500.
        const Rect box{m_toolbar.serverListX - 100, globals.titley, m_toolbar.serverListX, globals.titley + globals.titleHeight};
        canvas.DrawText(m_userName, box, m_titleColor, platform::TextFormat::kRight | platform::TextFormat::kVCenter);
    }
}

// Pictures 1, 3, 6 and 8 are the corners and keep their own size; 2, 4, 5 and 7 stretch to fill
// the gaps between them. At width 800, with corner 1 being 10 wide and corner 3 being 20, the top
// piece 2 covers 10 to 780. An invalid picture is skipped.
void CGameDialog::PaintFrame(platform::Canvas& canvas, int width, int height) {
    const auto draw = [&](int n, const Rect& rect) {
        const Picture& picture = EdgePicture(n);
        if (picture.IsValid()) canvas.DrawPicture(picture, rect, platform::DrawMode::Stretch);
    };
    const auto w = [this](int n) { return EdgeWidth(n); };
    const auto h = [this](int n) { return EdgeHeight(n); };
    if (m_mode.maximized) {
        draw(2, {0, 0, width, h(2)});
        return;
    }
    draw(1, {0, 0, w(1), h(1)});
    draw(3, {width - w(3), 0, width, h(3)});
    draw(2, {w(1), 0, width - w(3), h(2)});
    draw(4, {0, h(1), w(4), height - h(6)});
    draw(5, {width - w(5), h(3), width, height - h(8)});
    draw(6, {0, height - h(6), w(6), height});
    draw(8, {width - w(8), height - h(8), width, height});
    draw(7, {w(6), height - h(7), width - w(8), height});
}

void CGameDialog::PaintTitle(platform::Canvas& canvas) {
    if (m_mode.fullScreen) return;
    // The fill wipes a longer title drawn before.
    canvas.FillRect(m_titleRect, kTitleBackground);
    canvas.DrawText(m_titleText, m_titleRect, m_titleColor, platform::TextFormat::kVCenter);
}

void CGameDialog::SetTitleText(const std::string& text) { CopyFixedText(m_titleText, text.c_str()); }

void CGameDialog::SetTitleSuffix(const std::string& text) {
    SetTitleText(std::string(m_skin.GetGlobals().title) + "-" + text);
    LayoutChildren();
    // In full screen LayoutChildren moves the page's view without invalidating it, so that is done
    // here.
    if (m_browser && m_browser->GetWindow()) m_browser->GetWindow()->Invalidate();
}

void CGameDialog::LayOutAgain() {
    // Without a valid normal placement the window has not been placed yet, and the request is
    // dropped.
    if (m_mode.normalPlacementValid) LayoutChildren();
}

void CGameDialog::SwitchServer(const std::string& address) {
    if (m_browser) m_browser->SetRedraw(false);
    // The page loads from the stored copy, so StartUrl and the navigation agree even when a long
    // address is cut.
    CopyFixedText(m_startUrl, address.c_str());
    if (m_browser) m_browser->Navigate(m_startUrl);
}

void CGameDialog::DrawTitle() {
    if (m_mode.fullScreen || !m_window) return;
    m_window->Invalidate();
}

// ---- Frame behaviour ----

int CGameDialog::OnHitTest(platform::Point p) {
    // A window that fills the screen or the work area offers no borders or caption, so it can't be
    // sized or dragged by them.
    if (m_mode.fullScreen || m_mode.maximized || !m_window) return platform::HitTest::kClient;
    const Rect r = m_window->GetRect();
    // Corners come before sides, because a point in a corner also passes the test of a side. With
    // the window's left at 100 and edges 1 and 4 both 10 wide, x 105 near the top is the top-left
    // corner, and the same x halfway down is the left side.
    if (p.x <= r.left + EdgeWidth(1) && p.y <= r.top + EdgeHeight(1)) return platform::HitTest::kTopLeft;
    if (p.x >= r.right - EdgeWidth(3) && p.y <= r.top + EdgeHeight(3)) return platform::HitTest::kTopRight;
    if (p.x <= r.left + EdgeWidth(6) && p.y >= r.bottom - EdgeHeight(6)) return platform::HitTest::kBottomLeft;
    if (p.x >= r.right - EdgeWidth(8) && p.y >= r.bottom - EdgeHeight(8)) return platform::HitTest::kBottomRight;
    if (p.x <= r.left + EdgeWidth(4)) return platform::HitTest::kLeft;
    if (p.x >= r.right - EdgeWidth(5)) return platform::HitTest::kRight;
    if (p.y >= r.bottom - EdgeHeight(7)) return platform::HitTest::kBottom;
    // No top sizing border: the whole band between the corners is caption.
    if (p.y >= r.top && p.y <= r.top + EdgeHeight(2)) return platform::HitTest::kCaption;
    return platform::HitTest::kClient;
}

platform::Cursor CGameDialog::OnQueryCursor(int hitCode) {
    switch (hitCode) {
        case platform::HitTest::kLeft:
        case platform::HitTest::kRight:
            return platform::Cursor::SizeWestEast;
        case platform::HitTest::kTop:
        case platform::HitTest::kBottom:
            return platform::Cursor::SizeNorthSouth;
        case platform::HitTest::kTopLeft:
        case platform::HitTest::kBottomRight:
            return platform::Cursor::SizeNorthWestSouthEast;
        case platform::HitTest::kTopRight:
        case platform::HitTest::kBottomLeft:
            return platform::Cursor::SizeNorthEastSouthWest;
        default:
            return platform::Cursor::Arrow;
    }
}

void CGameDialog::OnSizing(Rect& rect) {
    // The left and top stay put and the far edge moves: with a minimum width of 800, a rectangle
    // from 100 to 700 becomes 100 to 900.
    if (rect.Width() < m_minTrackWidth) rect.right = rect.left + m_minTrackWidth;
    if (rect.Height() < m_minTrackHeight) rect.bottom = rect.top + m_minTrackHeight;
}

void CGameDialog::OnResized(platform::Size) {
    // Size changes that arrive during set-up are ignored, as the children may not exist yet.
    if (!m_layoutReady) return;
    if (!m_mode.fullScreen) LayoutChildren();
    if (m_browser && m_browser->GetWindow()) m_browser->GetWindow()->Invalidate();
}

void CGameDialog::OnActivate(platform::Activation activation) {
    if (activation == platform::Activation::Inactive) {
        // Only a focus inside the page is worth giving back: the buttons take
        // theirs from the click that activates the window again.
        platform::WebView* view = m_browser ? m_browser->GetWindow() : nullptr;
        // The view is remembered only if it has the focus at this moment; otherwise the earlier
        // value stays.
        if (view && m_platform.GetUi().FocusedWindow() == view->Id()) m_savedFocus = view;
    } else if (activation == platform::Activation::Active) {
        // Other activation kinds match neither branch and leave the focus alone.
        if (m_savedFocus) m_savedFocus->SetFocus();
    }
}

// The pointer returned is still owned by this dialog or its children and dies with them. Id 0 is
// turned away first.
platform::Window* CGameDialog::OwnWindow(platform::WindowId id) const {
    if (id == 0) return nullptr;
    if (m_window && m_window->Id() == id) return m_window.get();
    if (m_browser && m_browser->GetWindow() && m_browser->GetWindow()->Id() == id) return m_browser->GetWindow();
    for (const auto& button : m_buttons) {
        if (button->GetWindow() && button->GetWindow()->Id() == id) return button->GetWindow();
    }
    if (m_startCheckBox && m_startCheckBox->Id() == id) return m_startCheckBox.get();
    return nullptr;
}

// ---- Layout ----

// The whole screen in full screen; otherwise inside the frame, whose sides
// fall away when maximised.
Rect CGameDialog::PageArea() const {
    if (m_mode.fullScreen) return Rect::FromSize(0, 0, m_mode.fullScreenRect.Width(), m_mode.fullScreenRect.Height());
    const Rect window = m_window ? m_window->GetRect() : Rect{};
    const int width = window.Width();
    const int height = window.Height();
    if (m_mode.maximized) return Rect::FromSize(0, EdgeHeight(2), width, height - EdgeHeight(2));
    // A window of 1000 by 700 with sides of 5, a top of 30 and a bottom of 5 leaves the page 990
    // by 665, starting at 5, 30.
    return Rect::FromSize(EdgeWidth(4), EdgeHeight(2), width - EdgeWidth(4) - EdgeWidth(5),
                          height - EdgeHeight(2) - EdgeHeight(7));
}

// Places the toolbar from the skin's records and then the page, working from the window's current
// size and mode. It can be repeated at any time, since no position builds on the one before.
void CGameDialog::LayoutChildren() {
    if (!m_window) return;
    if (m_mode.fullScreen) {
        // The toolbar is hidden; what script changed in it shows when full
        // screen ends, which lays everything out again.
        if (m_browser && m_browser->GetWindow()) m_browser->GetWindow()->SetRect(PageArea());
        m_window->Invalidate();
        return;
    }
    const int width = m_window->GetRect().Width();
    for (const auto& button : m_buttons) {
        const GameButtonEntry* entry = RecordOf(*button);
        platform::CustomView* view = button->GetWindow();
        // A button without a record or without a window is passed over, and the others are still
        // placed.
        if (!entry || !view) continue;
        // The GM button stands where the page's naming put it.
        const bool named = entry->Is(ButtonType::GmChat) && m_toolbar.gmNamed;
        // Naming replaces only x and width; the button's y and height still come from the record.
        const int skinX = named ? m_toolbar.gmX : entry->x;
        const int buttonWidth = named ? m_toolbar.gmWidth : entry->width;
        int x = 0;
        if (entry->Is(ButtonType::ServerList)) {
            // Anchored to the left edge.
            x = m_mode.maximized ? skinX : platform::ClampedSum(skinX, EdgeWidth(4));
        } else {
            // A negative x counts from the right edge, inside the frame when shown.
            x = platform::ClampedSum(width, skinX);
            // In a window 1000 wide, a record x of -120 gives 880 when maximised, and 875 when a
            // right side 5 wide is shown.
            if (!m_mode.maximized) x = platform::ClampedSum(x, -EdgeWidth(5));
        }
        const int y = entry->y;
        view->SetRect(Rect::FromSize(x, y, buttonWidth, entry->height));
        if (entry->Is(ButtonType::StartWithSystem) && m_startCheckBox) {
            // The check box follows its button, 20 to the left and 3 down: a button at 875, 10
            // puts it at 855, 13. Being 14 wide, it leaves a gap of 6.
            m_startCheckBox->SetRect(Rect::FromSize(platform::ClampedSum(x, -20), platform::ClampedSum(y, 3), 14, 14));
        }
    }
    if (m_browser && m_browser->GetWindow()) {
        m_browser->GetWindow()->SetRect(PageArea());
        m_browser->GetWindow()->Invalidate();
    }
    // The frame and title are painted by this window itself, so it needs a repaint besides its
    // children.
    m_window->Invalidate();
}
