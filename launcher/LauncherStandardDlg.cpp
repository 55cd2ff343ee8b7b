#include "launcher/LauncherStandardDlg.h"

#include <cstdio>

#include "browser/WebBrowserEx.h"
#include "launcher/LauncherHost.h"
#include "skin/SkinConfig.h"
#include "toolkit/CTranslucentDialog.h"
#include "toolkit/Confirmation.h"
#include "toolkit/CxSkinButton.h"
#include "update/UpdateTask.h"
#include "update/UpdateThread.h"

namespace {

// The layer's key colour: pure black anywhere in it is see-through.
constexpr platform::Color kColorKey = 0;

std::string LinkPicture(int number, const char* state) {
    char name[48];
    std::snprintf(name, sizeof name, "config/%d_%s.png", number, state);
    return name;
}

}  // namespace

CLauncherStandardDlg::CLauncherStandardDlg(LauncherHost& app) : CStandardDialog(kColorKey), m_app(app) {}

CLauncherStandardDlg::~CLauncherStandardDlg() = default;

bool CLauncherStandardDlg::OnInitDialog() {
    CStandardDialog::OnInitDialog();
    StartUpdateCheck();
    if (!GetTranslucentDialog()) return true;

    const SkinConfig& skin = m_app.GetSkinConfig();
    GetWindow()->SetText(skin.GetGlobals().title);
    GetTranslucentDialog()->GetWindow()->SetText(skin.GetGlobals().title);

    int number = 0;
    for (const LinkEntry& link : skin.GetLinks()) {
        ++number;
        bool made = true;
        if (link.Is(LinkType::Link) || link.Is(LinkType::Minimize) || link.Is(LinkType::Close)) {
            made = CreateLinkButton(link, number);
        } else if (link.Is(LinkType::BrowserArea)) {
            made = CreateBrowserArea(link);
        }
        // A missing picture or browser stops here; what was made stays.
        if (!made) break;
    }
    return true;
}

void CLauncherStandardDlg::StartUpdateCheck() {
    platform::Platform& platform = m_app.GetPlatform();
    m_updater = UpdateTask::FromSkin(GetWindow()->Id(), m_app.GetSkinConfig(),
                                     UpdateDownloadFolder(platform.GetSystem().ModulePath()), m_app.GetPendingUpdate());
    StartUpdateThread(m_updater, platform);
}

bool CLauncherStandardDlg::CreateLinkButton(const LinkEntry& link, int number) {
    SkinConfig& skin = m_app.GetSkinConfig();
    auto normal = std::make_unique<Picture>();
    auto down = std::make_unique<Picture>();
    auto over = std::make_unique<Picture>();
    if (!skin.LoadImage(LinkPicture(number, "n").c_str(), *normal) ||
        !skin.LoadImage(LinkPicture(number, "d").c_str(), *down) ||
        !skin.LoadImage(LinkPicture(number, "o").c_str(), *over)) {
        return false;
    }
    auto button = std::make_unique<CxSkinButton>(m_app.GetPlatform());
    const platform::Rect rect = platform::Rect::FromSize(link.x, link.y, normal->width, normal->height);
    if (!button->Create(GetWindow(), rect, kFirstButtonId + link.type,
                        CxSkinButton::kStyleChild | CxSkinButton::kStyleVisible, "")) {
        return false;
    }
    button->SetStateImages(std::move(normal), std::move(down), std::move(over), nullptr, nullptr, nullptr, 0, 0, 0);
    button->SetLinkUrl(link.url);
    button->SetButtonType(static_cast<std::uint8_t>(link.type));
    m_buttons.push_back(std::move(button));
    return true;
}

bool CLauncherStandardDlg::CreateBrowserArea(const LinkEntry& link) {
    auto browser = std::make_unique<CWebBrowserEx>();
    m_areaRect = platform::Rect::FromSize(link.x, link.y, link.width, link.height);
    const int controlId = kFirstBrowserId + static_cast<int>(m_browsers.size());
    CWebBrowserEx& area = *browser;
    m_browsers.push_back(std::move(browser));
    if (!area.Create(m_app.GetPlatform().GetUi(), GetWindow(), m_areaRect, controlId, true, *this)) return false;
    // Nothing of the page shows until a real document has loaded.
    area.SetWidth(0);
    area.SetHeight(0);
    area.SetRedraw(false);
    area.Navigate("about:blank");
    area.AttachUIController(false);
    area.SetSilent(true);
    area.EnableRetryPage(RetryPage::FromSkin(m_app.GetSkinConfig().GetGlobals(), m_app.GetPlatform().GetText()),
                         m_app.GetPlatform().GetText());
    area.Navigate(m_startAddress[0] ? m_startAddress : link.url);
    return true;
}

void CLauncherStandardDlg::OnDestroy() {
    m_browsers.clear();
    m_buttons.clear();
}

// Enter and Escape skip dialog processing, so neither presses a button or
// closes the launcher: they go on to the focused control as they are.
platform::KeyRoute CLauncherStandardDlg::OnPreTranslateKey(const platform::KeyEvent& key) {
    if (key.key == platform::Key::kReturn || key.key == platform::Key::kEscape) return platform::KeyRoute::PassOn;
    return CStandardDialog::OnPreTranslateKey(key);
}

void CLauncherStandardDlg::OnCommand(int controlId) {
    if (controlId == kMinimizeId) Minimize();
    if (controlId == kCloseId) ConfirmClose();
}

void CLauncherStandardDlg::Minimize() {
    GetWindow()->Show(platform::ShowCommand::Minimize);
    if (GetTranslucentDialog()) GetTranslucentDialog()->GetWindow()->Show(platform::ShowCommand::Minimize);
}

void CLauncherStandardDlg::ConfirmClose() {
    platform::Platform& platform = m_app.GetPlatform();
    if (AskConfirmation(platform, GetWindow()->Id(), m_app.GetSkinConfig().GetGlobals().closeMsg,
                        ProgramCaption(platform))) {
        OnOK();
    }
}

// Any completed document but a blank one (or one whose address carries
// "javacript") reveals every area at the last area's size.
void CLauncherStandardDlg::OnDocumentComplete(int controlId, platform::DocumentId, const std::string& url, bool) {
    if (controlId != kFirstBrowserId) return;
    if (url.find("about:blank") != std::string::npos || url.find("javacript") != std::string::npos) return;
    RevealAreas();
}

// The login page's retry page shows at once, where the page would have.
void CLauncherStandardDlg::OnNavigateError(int controlId, platform::DocumentId, const std::string&,
                                           const platform::NavigateFailure&) {
    if (controlId == kFirstBrowserId) RevealAreas();
}

void CLauncherStandardDlg::RevealAreas() {
    for (const auto& browser : m_browsers) {
        browser->SetWidth(m_areaRect.Width());
        browser->SetHeight(m_areaRect.Height());
        browser->SetRedraw(true);
    }
}

// The login page hands the game over by navigating to an address that carries
// the skin's marker: keep it for the game window and stop the navigation.
void CLauncherStandardDlg::OnBeforeNavigate(int controlId, platform::DocumentId, const std::string& url,
                                            bool& cancel) {
    if (controlId != kFirstBrowserId) return;
    const std::string address = m_app.GetPlatform().GetText().Utf8ToAnsi(url);
    if (address.find(m_app.GetSkinConfig().GetGameHeader()) == std::string::npos) return;
    m_app.SetGameUrl(address);
    cancel = true;
    OnOK();
}
