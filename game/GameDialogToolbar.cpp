// The game window's toolbar: buttons from the skin's records, key bindings,
// command routing, the keys and mouse buttons the window takes first, the
// server switch panel and the GM chat button.

#include <algorithm>
#include <array>

#include "browser/ClientCallJsText.h"
#include "browser/WebBrowserEx.h"
#include "game/GameDialog.h"
#include "game/GmChatWnd.h"
#include "game/ServerListDlg.h"
#include "skin/SkinPicture.h"
#include "toolkit/CxSkinButton.h"

using platform::ClampedSum;
using platform::Rect;

namespace {



// The flash alternates every half second.
constexpr int kFlashIntervalMs = 500;

bool IsBoundSlot(int shortCut) { return shortCut >= 1 && shortCut <= 12; }

// What each toolbar button type does, and whether its record's shortCut binds
// a key to it. The one place a new button type is added (with its member, the
// skin reference and a test).
struct ToolbarCommand {
    ButtonType type;
    bool keyBindable;
    void (CGameDialog::*run)();
};
constexpr ToolbarCommand kToolbarCommands[] = {
    {ButtonType::Close, true, &CGameDialog::CloseFromButton},
    {ButtonType::Hide, true, &CGameDialog::HideToTray},
    {ButtonType::FullScreen, true, &CGameDialog::ToggleFullScreen},
    {ButtonType::Minimize, true, &CGameDialog::Minimize},
    {ButtonType::Maximize, true, &CGameDialog::MaximizeAndLayOut},
    {ButtonType::Restore, true, &CGameDialog::RestoreAndLayOut},
    {ButtonType::ServerList, false, &CGameDialog::ToggleServerList},
    {ButtonType::GmChat, false, &CGameDialog::ShowGmChat},
    {ButtonType::Refresh, false, &CGameDialog::ReloadGame},
    {ButtonType::ClearCache, false, &CGameDialog::AskClearUrlCache},
};

const ToolbarCommand* ToolbarCommandOf(ButtonType type) {
    for (const ToolbarCommand& command : kToolbarCommands) {
        if (command.type == type) return &command;
    }
    return nullptr;
}

}  // namespace

// ---- Buttons ----

bool CGameDialog::CreateButtons() {
    const std::vector<GameButtonEntry>& records = m_skin.GetGameButtons();
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!CreateButton(records[i], static_cast<int>(i))) return false;
    }
    return true;
}

bool CGameDialog::CreateButton(const GameButtonEntry& entry, int recordIndex) {
    const std::vector<GamePicEntry>& pics = m_skin.GetGamePics();
    // A record whose picture number names no picture gets no button; the
    // others keep their own list positions.
    const long long pictureIndex = static_cast<long long>(entry.image) - 1;
    if (pictureIndex < 0 || pictureIndex >= static_cast<long long>(pics.size())) return true;
    const GamePicEntry& pic = pics[static_cast<std::size_t>(pictureIndex)];

    // Where the button starts; the layout at the end of the set-up places it.
    int left = ClampedSum(m_workArea.right, entry.x);
    const int top = ClampedSum(m_workArea.top, entry.y);
    if (entry.Is(ButtonType::ServerList)) {
        left = entry.x;
        m_toolbar.serverListX = entry.x;
        m_toolbar.serverListY = top;
    }
    auto button = std::make_unique<CxSkinButton>(m_platform);
    if (!button->Create(m_window.get(), Rect::FromSize(left, top, pic.width, pic.height),
                        kFirstButtonId + entry.type, CxSkinButton::kStyleChild | CxSkinButton::kStyleVisible,
                        entry.title)) {
        return false;
    }
    std::array<std::unique_ptr<Picture>, 3> images = CutStateImages(static_cast<int>(pictureIndex));
    button->SetButtonType(static_cast<std::uint8_t>(entry.type));
    if (entry.Is(ButtonType::StartWithSystem) && !m_startCheckBox) {
        platform::ChildSpec spec;
        spec.parent = m_window.get();
        spec.rect = {ClampedSum(left, -20), top, ClampedSum(left, -5), ClampedSum(top, pic.height)};
        spec.controlId = kStartCheckBoxId;
        m_startCheckBox = m_platform.GetUi().CreateCheckBox(spec);
    }
    // The GM button's picture follows the width its caption gets.
    const std::int16_t drawMode = entry.Is(ButtonType::GmChat) ? 1 : 0;
    button->SetStateImages(std::move(images[0]), std::move(images[1]), std::move(images[2]), nullptr, nullptr,
                           nullptr, drawMode, 0, 0);
    if (entry.Is(ButtonType::GmChat)) button->GetWindow()->Show(platform::ShowCommand::Hide);
    if (entry.Is(ButtonType::Link) || entry.Is(ButtonType::Feedback)) button->SetLinkUrl(entry.url);
    if (entry.tips[0]) button->SetToolTip(entry.tips);
    button->SetCaptionColor(static_cast<platform::Color>(entry.color));
    button->SetRecordIndex(recordIndex);
    if (entry.Is(ButtonType::ServerList)) button->GetWindow()->Show(platform::ShowCommand::Hide);
    m_buttons.push_back(std::move(button));
    return true;
}

std::array<std::unique_ptr<Picture>, 3> CGameDialog::CutStateImages(int pictureIndex) const {
    std::array<std::unique_ptr<Picture>, 3> images;
    const std::vector<GamePicEntry>& pics = m_skin.GetGamePics();
    if (pictureIndex < 0 || static_cast<std::size_t>(pictureIndex) >= pics.size()) return images;
    const GamePicEntry& pic = pics[static_cast<std::size_t>(pictureIndex)];
    for (int k = 0; k < 3; ++k) {
        images[static_cast<std::size_t>(k)] = std::make_unique<Picture>(CutSkinPicture(m_style, pic, k));
    }
    return images;
}

// ---- Key bindings and commands ----

void CGameDialog::MaximizeAndLayOut() {
    MaximizeToWorkArea();
    LayoutChildren();
}

void CGameDialog::RestoreAndLayOut() {
    RestoreNormalSize();
    LayoutChildren();
}

CGameDialog::Action CGameDialog::MenuAction(MenuType type) {
    switch (type) {
        case MenuType::ClearCache: return [this] { AskClearUrlCache(); };
        case MenuType::Close: return [this] { ConfirmClose(); };
        case MenuType::FullScreen: return [this] { ToggleFullScreen(); };
        default: return nullptr;
    }
}

// Toolbar records first, in the table's order, then menu records; a later
// binding of a slot wins.
void CGameDialog::BindShortcuts() {
    m_shortcutHandlers.fill(nullptr);
    for (const ToolbarCommand& command : kToolbarCommands) {
        if (!command.keyBindable) continue;
        for (const GameButtonEntry& entry : m_skin.GetGameButtons()) {
            if (entry.Is(command.type) && IsBoundSlot(entry.shortCut)) {
                const auto run = command.run;
                m_shortcutHandlers[static_cast<std::size_t>(entry.shortCut)] = [this, run] { (this->*run)(); };
            }
        }
    }
    for (const MenuType type : {MenuType::ClearCache, MenuType::Close, MenuType::FullScreen}) {
        for (const MenuEntry& menu : m_skin.GetMenus()) {
            if (menu.Is(type) && IsBoundSlot(menu.shortCut)) {
                m_shortcutHandlers[static_cast<std::size_t>(menu.shortCut)] = MenuAction(type);
            }
        }
    }
}

void CGameDialog::RunSlot(int slot) {
    if (!HasShortcut(slot)) return;
    // The action may rebind nothing but may end the window: run a copy.
    const Action action = m_shortcutHandlers[static_cast<std::size_t>(slot)];
    action();
}

void CGameDialog::OnCommand(int controlId) {
    switch (controlId) {
        case kCloseCommand: ConfirmClose(); return;
        case kClearCacheCommand: AskClearUrlCache(); return;
        case kFullScreenCommand: ToggleFullScreen(); return;
        case kHideCommand: HideToTray(); return;
        case kStartCheckBoxId: RecordStartWithSystem(); return;
        default: break;
    }
    // Link buttons open their address themselves; other types do nothing.
    if (const ToolbarCommand* command = ToolbarCommandOf(static_cast<ButtonType>(controlId - kFirstButtonId))) {
        (this->*command->run)();
    }
}

platform::KeyRoute CGameDialog::OnPreTranslateKey(const platform::KeyEvent& key) {
    if (key.key == platform::Key::kReturn) {
        // Enter goes on to the focused window and never closes the game window;
        // one the GM chat window saw is consumed here.
        if (m_gmChat && m_gmChat->m_enterPressed) m_gmChat->m_enterPressed = false;
        return platform::KeyRoute::PassOn;
    }
    if (key.key >= platform::Key::kF1 && key.key <= platform::Key::kF12) {
        // Function keys never reach the page. F9's slot belongs to the boss key.
        const int slot = key.key - platform::Key::kF1 + 1;
        if (slot != kBossKeySlot) RunSlot(slot);
        return platform::KeyRoute::Discard;
    }
    return platform::KeyRoute::PassOn;
}

// ---- Mouse ----

bool CGameDialog::IsOverButton(platform::Point screen) const {
    if (!m_window) return false;
    const Rect client = m_window->GetClientRect();
    for (const auto& button : m_buttons) {
        const platform::CustomView* view = button->GetWindow();
        if (!view || !view->IsVisible()) continue;
        const Rect r = view->GetRect();
        if (r.Offset(client.left, client.top).Contains(screen)) return true;
    }
    return false;
}

bool CGameDialog::OnPreTranslateMouse(const platform::MouseEvent& event) {
    const platform::Point p = event.point;
    if (event.button == platform::MouseButton::Right &&
        (event.action == platform::MouseAction::Down || event.action == platform::MouseAction::Up)) {
        // The page gets the right button instead of any context menu.
        ForwardMouseToPage(event.action == platform::MouseAction::Down ? 2 : 3, p.x, p.y, event.shift ? 1 : 0);
        return true;
    }
    if (event.button != platform::MouseButton::Left) return false;
    if (event.action == platform::MouseAction::Down) {
        // The page gets the keyboard back when the window is activated again.
        if (IsOverButton(p)) m_savedFocus = OwnWindow(m_platform.GetUi().FocusedWindow());
        return false;
    }
    // While maximised the top band is client area: its double click comes here.
    // Where the band is caption, the non-client double click acts instead.
    if (event.action == platform::MouseAction::DoubleClick && !m_mode.fullScreen && m_window && !IsOverButton(p) &&
        OnHitTest(p) == platform::HitTest::kClient) {
        const int top = CurrentPlacement().normal.top;
        if (p.y > top && p.y < top + EdgeHeight(2)) {
            if (m_mode.maximized) {
                RestoreNormalSize();
            } else {
                MaximizeToWorkArea();
            }
            LayoutChildren();
            return true;
        }
    }
    return false;
}

void CGameDialog::ForwardMouseToPage(int code, int x, int y, int shift) {
    if (!m_mode.fullScreen && m_window) {
        const Rect normal = CurrentPlacement().normal;
        y -= normal.top + EdgeHeight(2);
        x -= normal.left;
        if (!m_mode.maximized) x -= EdgeWidth(4);
    }
    // Over the top band: not the page's.
    if (y < 0) return;
    // Nobody reads either result: posted, so a click never waits for the page.
    m_page.PostScript("clientCallJs", ClientCallJsText(code, x, y, shift).c_str());
    m_page.PostScript("isReady", nullptr);
}

// ---- Actions ----

void CGameDialog::ReloadGame() {
    if (!m_browser) return;
    m_browser->SetRedraw(true);
    m_browser->Navigate(m_startUrl);
}

// Made hidden at the set-up, so that its list is asked for at once: the
// button shows when the list has answered with a server.
void CGameDialog::CreateServerPanel() {
    if (!m_window || m_serverPanel || !FindButtonByType(ButtonType::ServerList)) return;
    auto panel = std::make_unique<CSERVERLISTDLG>(m_platform);
    if (!panel->Create(*this, m_window.get()) || !panel->GetWindow()) return;
    platform::CustomView* view = panel->GetWindow();
    const Rect current = view->GetRect();
    // Its right edge lines up with the server-list button.
    view->SetRect(Rect::FromSize(ClampedSum(m_toolbar.serverListX, 21LL - current.Width()), 32, current.Width(),
                                 current.Height()));
    m_serverPanel = std::move(panel);
}

void CGameDialog::ToggleServerList() {
    CreateServerPanel();
    platform::CustomView* view = m_serverPanel ? m_serverPanel->GetWindow() : nullptr;
    if (!view) return;
    const bool opening = !view->IsVisible();
    view->Show(opening ? platform::ShowCommand::Show : platform::ShowCommand::Hide);
    if (opening && m_window) m_window->SetFocus();
}

bool CGameDialog::HasServersToSwitchTo() const { return m_serverPanel && !m_serverPanel->m_servers.empty(); }

void CGameDialog::ShowServerListButton() {
    CxSkinButton* button = FindButtonByType(ButtonType::ServerList);
    if (button && button->GetWindow() && !m_mode.fullScreen) button->GetWindow()->Show(platform::ShowCommand::Show);
}

void CGameDialog::ShowGmChat() {
    if (!m_gmChat || !m_gmChat->GetWindow()) return;
    platform::TopWindow* chat = m_gmChat->GetWindow();
    chat->Show(platform::ShowCommand::ShowNormal);
    chat->SetOpacity(255);
    chat->BringToForeground();
    // The player can type at once.
    m_gmChat->FocusPage();
    if (m_toolbar.gmFlashTimer != 0) {
        SkinGmButton(false);
        StopGmFlash();
    }
}

void CGameDialog::HideGmChat() {
    if (m_gmChat && m_gmChat->GetWindow()) m_gmChat->GetWindow()->Show(platform::ShowCommand::Hide);
}

void CGameDialog::StartGmFlash() {
    StopGmFlash();
    m_toolbar.gmFlashLit = true;
    m_toolbar.gmFlashTimer = m_platform.GetUi().StartTimer(kFlashIntervalMs, [this] { GmFlashTick(); });
}

void CGameDialog::StopGmFlash() {
    if (m_toolbar.gmFlashTimer != 0) m_platform.GetUi().StopTimer(m_toolbar.gmFlashTimer);
    m_toolbar.gmFlashTimer = 0;
}

void CGameDialog::GmFlashTick() {
    CxSkinButton* button = FindButtonByType(ButtonType::GmChat);
    if (!button || !button->GetWindow()) return;
    SkinGmButton(m_toolbar.gmFlashLit);
    m_toolbar.gmFlashLit = !m_toolbar.gmFlashLit;
    // Over a full-screen game the button shows again once full screen ends.
    if (!m_mode.fullScreen) button->GetWindow()->Show(platform::ShowCommand::ShowNormal);
}

// Lit: the hover image rests, so the button alternates between its looks.
void CGameDialog::SkinGmButton(bool lit) {
    CxSkinButton* button = FindButtonByType(ButtonType::GmChat);
    const GameButtonEntry* entry = button ? RecordOf(*button) : nullptr;
    if (!entry || !m_style.IsValid()) return;
    std::array<std::unique_ptr<Picture>, 3> images = CutStateImages(entry->image - 1);
    if (lit) std::swap(images[0], images[2]);
    button->SetStateImages(std::move(images[0]), std::move(images[1]), std::move(images[2]), nullptr, nullptr,
                           nullptr, 1, 0, 0);
    if (button->GetWindow()) button->GetWindow()->Invalidate();
}

// The GM button's picture was drawn to hold its own title; the rest of it
// (an icon, say) keeps its width whatever name the page gives.
int CGameDialog::GmIconPartWidth(const GameButtonEntry& entry, int charWidth) const {
    const std::vector<GamePicEntry>& pics = m_skin.GetGamePics();
    const long long index = static_cast<long long>(entry.image) - 1;
    if (index < 0 || index >= static_cast<long long>(pics.size())) return 0;
    const int pictureWidth = std::clamp(pics[static_cast<std::size_t>(index)].width, 0, m_style.width);
    const long long titleChars = static_cast<long long>(m_platform.GetText().AnsiToUtf16(entry.title).size());
    return static_cast<int>(std::clamp<long long>(pictureWidth - titleChars * charWidth, 0, pictureWidth));
}

void CGameDialog::GmMessageArrived() {
    if (m_gmChat) m_gmChat->NotifyNewMessage();
}

bool CGameDialog::IsGmChatOrigin(const std::string& url) const { return m_gmChat && m_gmChat->IsChatPageOrigin(url); }

void CGameDialog::ShowGmName(const std::u16string& name) {
    if (!m_gmChat) return;
    std::string oem;
    // A name too long for the 256-byte caption is not shown at all.
    if (!m_platform.GetText().Utf16ToOem(name, oem) || oem.size() > 255) return;
    m_gmChat->ShowGmName(oem);

    CxSkinButton* button = FindButtonByType(ButtonType::GmChat);
    const GameButtonEntry* entry = button ? RecordOf(*button) : nullptr;
    platform::CustomView* view = button ? button->GetWindow() : nullptr;
    if (!entry || !view) return;
    view->SetText(oem);
    const int width = GmIconPartWidth(*entry, view->MaxCharWidth()) + view->MaxCharWidth() * static_cast<int>(name.size());
    // The button keeps its right edge and grows or shrinks to the left, also
    // when the page names the GM again.
    const int x = m_toolbar.gmNamed ? m_toolbar.gmX : entry->x;
    const int oldWidth = m_toolbar.gmNamed ? m_toolbar.gmWidth : entry->width;
    m_toolbar.gmX = ClampedSum(x, static_cast<long long>(oldWidth) - width);
    m_toolbar.gmWidth = width;
    m_toolbar.gmNamed = true;
    // Over a full-screen game the button waits for full screen to end.
    if (!m_mode.fullScreen) view->Show(platform::ShowCommand::ShowNormal);
    LayoutChildren();
}
