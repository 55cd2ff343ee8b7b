// The game window's set-up: server, user name, frame, browser, logo, GM chat
// window, and what it does when a page has loaded.

#include <algorithm>

#include "base/FixedText.h"
#include "browser/WebBrowserEx.h"
#include "game/GameDialog.h"
#include "game/GameDialogCallback.h"
#include "game/GameDomain.h"
#include "game/GmChatWnd.h"
#include "game/PlatformService.h"
#include "game/ServiceText.h"
#include "skin/SkinPicture.h"
#include "toolkit/CxSkinButton.h"

using platform::Rect;

namespace {

// A user name fills a 256-byte field: 255 bytes and a terminator.
constexpr std::size_t kMaxNameBytes = 255;

}  // namespace

bool CGameDialog::OnInitDialog() {
    platform::Ui& ui = m_platform.GetUi();
    const GlobalSettings& globals = m_skin.GetGlobals();
    // A key another program holds already just leaves the boss key out.
    m_hotKeyRegistered = ui.RegisterHotKey(m_window->Id(), kHotKeyId, platform::HotKeyModifier::kAlt, 'D');

    m_workArea = ui.WorkArea();
    m_window->SetRect(m_workArea);
    m_minTrackHeight = std::min(globals.minGameHeight, m_workArea.Height());
    m_minTrackWidth = std::min(globals.minGameWidth, m_workArea.Width());
    m_window->SetText(globals.title);

    // The loader has told the player already when the picture is missing.
    if (!m_skin.LoadImage("config/style.png", m_style)) return false;
    CopyFixedText(m_titleText, globals.title);
    TakeServerFromStartUrl();
    LookUpUserName();
    CutFramePictures();
    if (!CreateBrowser() || !CreateButtons() || !CreateLogo()) return false;

    m_titleRect = Rect::FromSize(globals.titlex, globals.titley, globals.titleWidth, globals.titleHeight);
    m_titleColor = static_cast<platform::Color>(globals.titleColor);
    BindShortcuts();
    m_layoutReady = true;
    MaximizeToWorkArea();
    LayoutChildren();
    CreateGmChat();
    CreateServerPanel();
    ApplyStartWithSystem();
    return true;
}

// "...skey=N&...": the server is N and its key "sN". Without an "&" after it
// the configured key stays. The key belongs to this session, not to the skin.
void CGameDialog::TakeServerFromStartUrl() {
    const std::string url(m_startUrl);
    const std::size_t at = url.find("skey=");
    if (at == std::string::npos) return;
    const std::size_t end = url.find('&', at);
    if (end == std::string::npos) return;
    const std::size_t first = at + 5;
    const std::string number = url.substr(first, end - first);
    m_serverKey = "s" + number;
    CopyFixedText(m_serverNumber, number.c_str());
    const std::string title = std::string(m_titleText) + number + m_platform.GetText().Utf8ToAnsi("服");
    CopyFixedText(m_titleText, title.c_str());
}

// The name arrives while the window runs and shows in the top band from then
// on. The request carries its values percent-encoded and gives up after the
// service time-outs.
void CGameDialog::LookUpUserName() {
    m_userNameRequest.Start(m_window->Id(), PlatformService::kUserName,
                            BuildSignedAddress(ServiceSettings(), PlatformService::kUserName),
                            [this](const ServiceAnswer& answer) { ShowUserName(answer); });
}

// The service's answer must say errno "0" as a string; anything else leaves
// the name empty.
void CGameDialog::ShowUserName(const ServiceAnswer& answer) {
    if (answer.status != ServiceAnswer::Status::Ok) return;
    std::string name;
    if (!ReadUserNameAnswer(m_platform.GetText(), answer.root, name, kMaxNameBytes)) return;
    CopyFixedText(m_userName, name.c_str());
    DrawTitle();
}

GlobalSettings CGameDialog::ServiceSettings() const {
    GlobalSettings settings = m_skin.GetGlobals();
    if (!m_serverKey.empty()) CopyFixedText(settings.skey, m_serverKey.c_str());
    return settings;
}

void CGameDialog::OnPostedMessage(unsigned message, std::uintptr_t wParam) {
    m_userNameRequest.TakeAnswer(message, wParam);
}

void CGameDialog::CutFramePictures() {
    const std::vector<int>& edges = m_skin.GetEdgeImages();
    const std::vector<GamePicEntry>& pics = m_skin.GetGamePics();
    for (std::size_t n = 0; n < m_edgeBitmaps.size(); ++n) {
        m_edgeBitmaps[n] = Picture{};
        m_edgeWidths[n] = m_edgeHeights[n] = 0;
        // An index that names no picture leaves that part of the frame empty.
        const long long index = n < edges.size() ? static_cast<long long>(edges[n]) - 1 : -1;
        if (index < 0 || index >= static_cast<long long>(pics.size())) continue;
        m_edgeBitmaps[n] = CutSkinPicture(m_style, pics[static_cast<std::size_t>(index)]);
        m_edgeWidths[n] = m_edgeBitmaps[n].width;
        m_edgeHeights[n] = m_edgeBitmaps[n].height;
    }
}

bool CGameDialog::CreateBrowser() {
    m_browserRect = {EdgeWidth(4), EdgeHeight(2), m_workArea.Width() - EdgeWidth(5),
                     m_workArea.Height() - EdgeHeight(7)};
    auto browser = std::make_unique<CWebBrowserEx>();
    if (!browser->Create(m_platform.GetUi(), m_window.get(), m_browserRect, kBrowserId, true, *this)) return false;
    m_browser = std::move(browser);
    // Nothing of the page shows until a game page has loaded.
    m_browser->SetWidth(0);
    m_browser->SetHeight(0);
    m_browser->SetRedraw(false);
    m_browser->Navigate("about:blank");
    m_browser->SetExternalDispatch(m_callback.get());
    m_browser->AttachUIController(false);
    m_browser->SetSilent(true);
    m_browser->EnableRetryPage(RetryPage::FromSkin(m_skin.GetGlobals(), m_platform.GetText()), m_platform.GetText());
    m_browser->Navigate(m_startUrl);
    return true;
}

bool CGameDialog::CreateLogo() {
    Picture logo;
    if (!m_skin.LoadImage("config/logo.png", logo)) return false;
    const GlobalSettings& globals = m_skin.GetGlobals();
    platform::ChildSpec spec;
    spec.parent = m_window.get();
    spec.rect = Rect::FromSize(globals.logx, globals.logy, logo.width, logo.height);
    spec.controlId = kLogoId;
    m_logo = m_platform.GetUi().CreateStaticPicture(spec, logo);
    return m_logo != nullptr;
}

void CGameDialog::CreateGmChat() {
    auto chat = std::make_unique<CGmChatWnd>(
        *this, std::make_unique<GameDialogCallback>(*this, GameDialogCallback::Owner::GmChatPage));
    if (chat->Create(m_workArea)) m_gmChat = std::move(chat);
}

void CGameDialog::OnDocumentComplete(int controlId, platform::DocumentId document, const std::string& url, bool) {
    if (controlId != kBrowserId || !m_browser || !m_browser->GetWindow()) return;
    platform::WebView* view = m_browser->GetWindow();
    if (GameDomain::Contains(m_gameDomain, url)) {
        // Page or frame: the last game document to complete takes the calls.
        m_page.SetDocument(view, document);
        // Whatever the mode, the page fills the area that mode gives it.
        const Rect area = PageArea();
        m_browser->SetWidth(area.Width());
        m_browser->SetHeight(area.Height());
        m_browser->SetRedraw(true);
        if (CxSkinButton* refresh = FindButtonByType(ButtonType::Refresh)) refresh->GetWindow()->SetEnabled(true);
        DrawTitle();
    } else if (url.find(kLocalNetwork) != std::string::npos) {
        m_page.SetDocument(view, m_browser->GetDocument());
        m_browser->SetRedraw(true);
    }
}

// The retry page fills the page area meanwhile; it is no game page, so the
// page's calls do not come with it. A server switch that failed has ended: the
// refresh button (and so the switch) works again.
void CGameDialog::OnNavigateError(int controlId, platform::DocumentId, const std::string&,
                                  const platform::NavigateFailure&) {
    if (controlId != kBrowserId || !m_browser || !m_browser->GetWindow()) return;
    const Rect area = PageArea();
    m_browser->SetWidth(area.Width());
    m_browser->SetHeight(area.Height());
    m_browser->SetRedraw(true);
    if (CxSkinButton* refresh = FindButtonByType(ButtonType::Refresh)) refresh->GetWindow()->SetEnabled(true);
}
