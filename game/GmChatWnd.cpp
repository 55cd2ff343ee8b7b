/*
 * Runs the popup window that hosts the GM chat page in a browser control, under a strip showing
 * the GM's name. Create builds the window hidden, then its close button and browser, and asks the
 * service for the page's address. The answer comes back as a posted message, passes through
 * OnChatAddress to LoadChatPage, and OnDocumentComplete then records where the page landed and
 * hands over its document. Showing, hiding, flashing and most keys are left to the owning game
 * dialog, which is held by plain pointer and must outlive this window.
 */
#include "game/GmChatWnd.h"

#include <utility>

#include "browser/WebBrowserEx.h"
#include "game/GameDialog.h"
#include "game/GameDomain.h"
#include "game/PlatformService.h"
#include "game/ServiceText.h"
#include "skin/SkinPicture.h"
#include "toolkit/CxSkinButton.h"
#include "toolkit/PanelFrame.h"

namespace {

constexpr int kPageWidth = CGameDialog::kGmChatWidth;
constexpr int kPageHeight = CGameDialog::kGmChatHeight;
constexpr int kBorder = CGameDialog::kGmChatBorder;
// The border is split between the two sides of the page, so the browser starts half a border in
// from the left.
constexpr int kHalfBorder = kBorder / 2;

// State image k (0 normal, 1 down, 2 over) of a picture stacked "interval" apart.
std::unique_ptr<Picture> StateImage(const Picture& style, const GamePicEntry& pic, int k) {
    return std::make_unique<Picture>(CutSkinPicture(style, pic, k));
}

}  // namespace

CGmChatWnd::CGmChatWnd(CGameDialog& owner, std::unique_ptr<platform::ScriptExternal> chatCallback)
    : m_chatBrowserRect{kHalfBorder, kHalfBorder + kStripHeight, kPageWidth + kHalfBorder,
                        kPageHeight + kHalfBorder + kStripHeight},
      m_ownerDialog(&owner),
      m_chatCallback(std::move(chatCallback)),
      m_addressRequest(owner.GetPlatform()) {}

CGmChatWnd::~CGmChatWnd() {
    // The page may still reach window.external: the browser goes first.
    m_chatBrowser.reset();
    // The button was created as a child of m_window, so it is released before its parent.
    m_closeButton.reset();
    m_window.reset();
}

// Leaves room for the page, half a border on each side of it and the name strip above, matching
// the browser rectangle set in the constructor.
platform::Size CGmChatWnd::WindowSize() { return {kPageWidth + kBorder, kPageHeight + kBorder + kStripHeight}; }

// May succeed only once per object. The result of SetUp is not passed on: true means that the
// window exists, while the close button or the browser may be absent, which is why other methods
// test m_chatBrowser.
bool CGmChatWnd::Create(const platform::Rect& workArea) {
    if (m_window) return false;
    const platform::Size size = WindowSize();
    platform::TopLevelSpec spec;
    spec.rect = platform::Rect::FromSize(0, 0, size.width, size.height);
    spec.visible = false;
    m_window = m_ownerDialog->GetPlatform().GetUi().CreatePopupWindow(spec, *this);
    if (!m_window) return false;
    SetUp();
    m_window->SetRect(platform::Rect::FromSize((workArea.right - size.width) / 2, (workArea.bottom - size.height) / 2,
                                               size.width, size.height));
    m_window->Invalidate();
    m_window->SetOpacity(255);
    m_window->Show(platform::ShowCommand::Hide);
    return true;
}

bool CGmChatWnd::SetUp() {
    Picture style;
    // The loader tells the player when the picture is missing.
    if (!m_ownerDialog->GetSkinConfig().LoadImage("config/style.png", style)) return false;
    // The browser has to exist before the address is asked for, because OnChatAddress drops an
    // answer that finds no browser. If either step fails, no request is sent.
    if (!CreateCloseButton(style) || !CreateBrowser()) return false;
    RequestChatAddress();
    return true;
}

// Needs m_chatBrowser, which OnChatAddress has checked. Clearing the landed address lets
// OnDocumentComplete record the landing of this load.
void CGmChatWnd::LoadChatPage(const std::string& address) {
    m_pageAddress = address;
    m_landedAddress.clear();
    // The blank page comes first so that the callback, the UI controller and silent mode are set
    // before the chat page's own scripts run. OnDocumentComplete ignores this address when it
    // records the landing.
    m_chatBrowser->Navigate("about:blank");
    // The browser gets a raw pointer while this object keeps ownership, hence the order in the
    // destructor.
    m_chatBrowser->SetExternalDispatch(m_chatCallback.get());
    m_chatBrowser->AttachUIController(false);
    m_chatBrowser->SetSilent(true);
    m_chatBrowser->Navigate(address);
}

bool CGmChatWnd::CreateCloseButton(const Picture& style) {
    SkinConfig& skin = m_ownerDialog->GetSkinConfig();
    // A skin without a usable [gamebutton1] cannot make the button: the set-up
    // stops as for any button that cannot be created.
    if (skin.GetGameButtons().empty()) return false;
    const GameButtonEntry& entry = skin.GetGameButtons().front();
    const std::vector<GamePicEntry>& pics = skin.GetGamePics();
    // Records number pictures from 1, so image 1 is pics[0] and image 0, giving -1, is refused.
    const int index = entry.image - 1;
    if (index < 0 || index >= static_cast<int>(pics.size())) return false;
    const GamePicEntry& pic = pics[static_cast<std::size_t>(index)];

    auto button = std::make_unique<CxSkinButton>(m_ownerDialog->GetPlatform());
    // The record's x counts from near the page's right edge, so a negative x moves the button
    // left; its y counts from half a border below the top.
    const platform::Rect rect = platform::Rect::FromSize(platform::ClampedSum(kPageWidth - kHalfBorder, entry.x),
                                                         platform::ClampedSum(kHalfBorder, entry.y), pic.width,
                                                         pic.height);
    // The control id carries the record's type. OnCommand hides the window only if the sum equals
    // kCloseCommandId.
    if (!button->Create(m_window.get(), rect, kFirstButtonId + entry.type,
                        CxSkinButton::kStyleChild | CxSkinButton::kStyleVisible, entry.title)) {
        return false;
    }
    button->SetButtonType(static_cast<std::uint8_t>(entry.type));
    button->SetStateImages(StateImage(style, pic, 0), StateImage(style, pic, 1), StateImage(style, pic, 2), nullptr,
                           nullptr, nullptr, 0, 0, 0);
    m_closeButton = std::move(button);
    return true;
}

bool CGmChatWnd::CreateBrowser() {
    auto browser = std::make_unique<CWebBrowserEx>();
    if (!browser->Create(m_ownerDialog->GetPlatform().GetUi(), m_window.get(), m_chatBrowserRect, kBrowserId, true,
                         *this)) {
        return false;
    }
    // Stored only after a successful Create, so a non-null m_chatBrowser is one that was really
    // created.
    m_chatBrowser = std::move(browser);
    return true;
}

// The page loads when its address arrives; the window may be shown before.
void CGmChatWnd::RequestChatAddress() {
    // The window's id goes with the request, so m_window must exist by now; OnPostedMessage offers
    // the window's posted messages to the same request object.
    m_addressRequest.Start(
        m_window->Id(), PlatformService::kGmChatAddress,
        BuildSignedAddress(m_ownerDialog->ServiceSettings(), PlatformService::kGmChatAddress),
        [this](const ServiceAnswer& answer) { OnChatAddress(answer); });
}

void CGmChatWnd::OnChatAddress(const ServiceAnswer& answer) {
    // Only an HTTP error sets the error text. Any other status but Ok ends at the next line
    // without a trace, and the page stays unloaded.
    if (answer.status == ServiceAnswer::Status::HttpError) m_addressError = kAddressFailure;
    if (answer.status != ServiceAnswer::Status::Ok || !m_chatBrowser) return;
    std::string address;
    if (ReadChatAddressAnswer(m_ownerDialog->GetPlatform().GetText(), answer.root, address)) LoadChatPage(address);
}

void CGmChatWnd::OnPostedMessage(unsigned message, std::uintptr_t wParam) {
    m_addressRequest.TakeAnswer(message, wParam);
}

void CGmChatWnd::ShowGmName(const std::string& oemName) {
    if (!m_window) return;
    // The window text is the only store of the name: OnPaint reads it back from there, so a
    // repaint has to follow the change.
    m_window->SetText(oemName);
    m_window->Invalidate();
}

// A further message restarts the flash, since StartGmFlash stops the running timer first. Opening
// the chat through ShowGmChat ends it.
void CGmChatWnd::NotifyNewMessage() { m_ownerDialog->StartGmFlash(); }

void CGmChatWnd::OnPaint(platform::Canvas& canvas) {
    if (!m_window) return;
    const platform::Rect client = m_window->GetClientRect();
    const int w = client.Width();
    const int h = client.Height();
    // The frame and background go first, as they would cover the name.
    PaintPanelFrame(canvas, w, h, kBackgroundColor, kFrameColor, kFrameWidth);
    // The bottom equals the top of the browser rectangle, which keeps the name inside the strip
    // above the page.
    const platform::Rect nameRect{kNameOrigin.x, kNameOrigin.y, w - kFrameWidth, kHalfBorder + kStripHeight};
    canvas.DrawText(m_window->GetText(), nameRect,
                    static_cast<platform::Color>(m_ownerDialog->GetSkinConfig().GetGlobals().titleColor),
                    platform::TextFormat::kLeft | platform::TextFormat::kSingleLine);
}

int CGmChatWnd::OnHitTest(platform::Point) {
    // The button and the page take their own clicks; the rest drags the window.
    return platform::HitTest::kCaption;
}

void CGmChatWnd::OnCommand(int controlId) {
    // Hidden, not destroyed: the loaded page and the name are still there when the toolbar button
    // shows the window again.
    if (controlId == kCloseCommandId) m_ownerDialog->HideGmChat();
}

// The window has no owner for keys to walk to: after its own filter they go on
// to the game window, as the game page's do (F12 asks to close the game).
platform::KeyRoute CGmChatWnd::OnPreTranslateKey(const platform::KeyEvent& key) {
    if (key.key == platform::Key::kReturn) {
        // The flag stays set until the game dialog's own key filter next sees an Enter and clears
        // it. Enter is not forwarded from here, unlike the other keys; F1 to F12 are discarded
        // there and do not reach the chat page.
        m_enterPressed = true;
        return platform::KeyRoute::PassOn;
    }
    return m_ownerDialog->OnPreTranslateKey(key);
}

// Two origins count because a redirect can land the page on another host, scheme or port than the
// service named. Until an address has arrived both are empty, and the answer is false.
bool CGmChatWnd::IsChatPageOrigin(const std::string& url) const {
    return GameDomain::SameOrigin(url, m_pageAddress) ||
           (!m_landedAddress.empty() && GameDomain::SameOrigin(url, m_landedAddress));
}

void CGmChatWnd::FocusPage() {
    if (m_chatBrowser && m_chatBrowser->GetWindow()) m_chatBrowser->GetWindow()->SetFocus();
}

void CGmChatWnd::OnDocumentComplete(int controlId, platform::DocumentId, const std::string& url, bool topLevel) {
    if (controlId != kBrowserId || !m_chatBrowser) return;
    // Only the load of the service's address counts: a page the chat later
    // goes to gains nothing.
    if (topLevel && !m_pageAddress.empty() && m_landedAddress.empty() && url != "about:blank") m_landedAddress = url;
    // Repeated at each completed load, since a navigation replaces the document that m_chatPage
    // was given before.
    m_chatPage.SetDocument(m_chatBrowser->GetWindow(), m_chatBrowser->GetDocument());
    m_chatBrowser->GetWindow()->Show(platform::ShowCommand::Show);
}
