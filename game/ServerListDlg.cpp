#include "game/ServerListDlg.h"

#include <utility>

#include "base/Escape.h"
#include "base/FixedText.h"
#include "base/LeadingNumber.h"
#include "game/GameDialog.h"
#include "game/PlatformService.h"
#include "game/ServerListParser.h"
#include "game/ServiceText.h"
#include "skin/SkinPicture.h"
#include "toolkit/PanelFrame.h"

namespace {

constexpr platform::Color kBlack = 0x00000000;
constexpr platform::Color kWhite = 0x00FFFFFF;
constexpr platform::Color kCaptionText = 0x005FA5D4;
constexpr platform::Color kControlText = 0x00AAE1FF;

// As the system's MulDiv for the positive values of a template: rounded to nearest.
int ScaleRounded(int value, int numerator, int denominator) { return (value * numerator + denominator / 2) / denominator; }


platform::TextStyle Style(platform::Color text, platform::Color background, bool centered = false,
                          bool notify = false) {
    platform::TextStyle style;
    style.text = text;
    style.background = background;
    style.transparent = true;
    style.centered = centered;
    style.notify = notify;
    return style;
}

std::unique_ptr<Picture> StateImage(const Picture& style, const GamePicEntry& pic, int k) {
    return std::make_unique<Picture>(CutSkinPicture(style, pic, k));
}

// An address as one command-line argument: characters that would split it or
// end its quoting are percent-encoded (an address never needs them raw).
std::string AsSingleArgument(const std::string& address) {
    return EscapeBytes(address, "%", [](unsigned char byte) { return byte > 0x20 && byte != '"' && byte != 0x7F; });
}

}  // namespace

CSERVERLISTDLG::CSERVERLISTDLG(platform::Platform& platform)
    : m_platform(platform), m_baseUnits(platform.GetUi().DialogBaseUnits()), m_switchButton(platform) {}

CSERVERLISTDLG::~CSERVERLISTDLG() = default;

// Dialog units follow the font the labels are drawn in, so their texts fit
// whatever font the system gives them.
platform::Rect CSERVERLISTDLG::DialogUnitsToPixels(int x, int y, int width, int height) const {
    const auto dluX = [this](int units) { return ScaleRounded(units, m_baseUnits.width, 4); };
    const auto dluY = [this](int units) { return ScaleRounded(units, m_baseUnits.height, 8); };
    return {dluX(x), dluY(y), dluX(x + width), dluY(y + height)};
}

platform::Size CSERVERLISTDLG::PanelSize() const {
    const platform::Rect rect = DialogUnitsToPixels(0, 0, 219, 44);
    return {rect.Width(), rect.Height()};
}

bool CSERVERLISTDLG::Create(CGameDialog& owner, platform::Window* parent) {
    if (m_view || !parent) return false;
    m_owner = &owner;
    const platform::Size size = PanelSize();
    platform::ChildSpec spec;
    spec.parent = parent;
    spec.rect = platform::Rect::FromSize(0, 0, size.width, size.height);
    spec.controlId = kTemplateId;
    spec.visible = false;
    m_view = m_platform.GetUi().CreateCustomView(spec, *this);
    if (!m_view) return false;
    parent->SetFocus();

    CreateControls();
    RequestServerList();
    SetRestartArguments();
    // The loader tells the player when the picture is missing.
    SkinSwitchButton();
    return true;
}

std::unique_ptr<platform::Window> CSERVERLISTDLG::MakeLabel(int controlId, const platform::Rect& rect,
                                                            const char* utf8Text, const platform::TextStyle& style) {
    platform::ChildSpec spec;
    spec.parent = m_view.get();
    spec.rect = rect;
    spec.controlId = controlId;
    return m_platform.GetUi().CreateLabel(spec, m_platform.GetText().Utf8ToAnsi(utf8Text), style);
}

bool CSERVERLISTDLG::CreateControls() {
    m_currentCaption = MakeLabel(kCurrentCaptionId, DialogUnitsToPixels(8, 8, 71, 8), "您当前所在的区服 :",
                                 Style(kCaptionText, kBlack));
    m_chooseCaption = MakeLabel(kChooseCaptionId, DialogUnitsToPixels(9, 25, 62, 8), "选择其他服务器 :",
                                Style(kCaptionText, kBlack));
    m_logOutLabel =
        MakeLabel(kLogOutId, DialogUnitsToPixels(192, 8, 22, 8), "[注销]", Style(kControlText, kBlack, false, true));
    m_currentServer = MakeLabel(kCurrentServerId, DialogUnitsToPixels(80, 8, 82, 8), "", Style(kWhite, kBlack, true));
    ShowCurrentServer();

    platform::ChildSpec listSpec;
    listSpec.parent = m_view.get();
    // As on Windows, the height is the dropped-down list's.
    listSpec.rect = DialogUnitsToPixels(80, 23, 84, 194);
    listSpec.controlId = kServerListId;
    m_serverList = m_platform.GetUi().CreateComboBox(listSpec, true, Style(kBlack, kWhite));

    m_switchButton.SetCaptionColor(kControlText);
    const bool switchMade =
        m_switchButton.Create(m_view.get(), DialogUnitsToPixels(170, 22, 46, 14), kSwitchButtonId,
                              CxSkinButton::kStyleChild | CxSkinButton::kStyleVisible,
                              m_platform.GetText().Utf8ToAnsi("换 服"));
    return m_currentCaption && m_chooseCaption && m_logOutLabel && m_currentServer && m_serverList && switchMade;
}

bool CSERVERLISTDLG::SkinSwitchButton() {
    SkinConfig& skin = m_owner->GetSkinConfig();
    Picture style;
    if (!skin.LoadImage("config/style.png", style)) return false;
    // A skin with fewer pictures keeps the button's plain face and caption.
    const std::vector<GamePicEntry>& pics = skin.GetGamePics();
    if (pics.size() <= kSwitchPicture) return true;
    const GamePicEntry& pic = pics[kSwitchPicture];
    m_switchButton.SetStateImages(StateImage(style, pic, 0), StateImage(style, pic, 1), StateImage(style, pic, 2),
                                  nullptr, nullptr, nullptr, 1, 0, 0);
    return true;
}

void CSERVERLISTDLG::RequestServerList() {
    if (!m_serverList) return;
    m_listRequest.Start(
        m_view->Id(), PlatformService::kServerList,
        BuildSignedAddress(m_owner->ServiceSettings(), PlatformService::kServerList),
        [this](const ServiceAnswer& answer) { FillServerList(answer); });
}

void CSERVERLISTDLG::FillServerList(const ServiceAnswer& answer) {
    if (answer.status != ServiceAnswer::Status::Ok || !m_serverList) return;
    std::vector<ServerEntry> arrived = ParseServerList(m_platform.GetText(), answer.root, m_owner->GetGameDomain());

    // The sorted list decides each entry's place; following it with the arrival
    // numbers and reordering once keeps m_servers in step without moving whole
    // entries on every insertion.
    std::vector<std::size_t> order;
    order.reserve(arrived.size());
    for (std::size_t i = 0; i < arrived.size(); ++i) {
        const int at = m_serverList->AddString(arrived[i].name);
        if (at < 0 || static_cast<std::size_t>(at) > order.size()) continue;  // not added
        order.insert(order.begin() + at, i);
    }
    m_servers.clear();
    m_servers.reserve(order.size());
    for (const std::size_t i : order) m_servers.push_back(arrived[i]);
    if (m_servers.empty()) return;
    ShowCurrentServer();
    m_owner->ShowServerListButton();
}

// The list's name for the address the game runs on, else the server number
// the address carries.
std::string CSERVERLISTDLG::CurrentServerName() const {
    for (const ServerEntry& entry : m_servers) {
        if (std::string(entry.address) == m_owner->StartUrl()) return entry.name;
    }
    if (m_owner->ServerNumber()[0] == '\0') return std::string();
    return m_owner->ServerNumber() + m_platform.GetText().Utf8ToAnsi("服");
}

void CSERVERLISTDLG::ShowCurrentServer() {
    if (!m_currentServer || !m_owner) return;
    m_currentServer->SetText(CurrentServerName());
    m_currentServer->Invalidate();
}

void CSERVERLISTDLG::SetRestartArguments() {
    for (const LinkEntry& link : m_owner->GetSkinConfig().GetLinks()) {
        if (!link.Is(LinkType::BrowserArea)) continue;
        const std::string argument = AsSingleArgument(link.url);
        // A cut address would send the launcher elsewhere: none rather than that.
        if (argument.size() < sizeof m_restartArguments) CopyFixedText(m_restartArguments, argument.c_str());
        return;
    }
}

void CSERVERLISTDLG::SwitchServer() {
    if (!m_serverList || !m_owner) return;
    const int selection = m_serverList->GetCurSel();
    if (selection < 0 || static_cast<std::size_t>(selection) >= m_servers.size()) return;
    CxSkinButton* refresh = m_owner->FindButtonByType(ButtonType::Refresh);
    if (!refresh || !refresh->GetWindow() || !refresh->GetWindow()->IsEnabled()) return;

    const ServerEntry& entry = m_servers[static_cast<std::size_t>(selection)];
    // The refresh button stays disabled until the new game page has loaded.
    refresh->GetWindow()->SetEnabled(false);
    m_owner->SwitchServer(entry.address);
    if (m_currentServer) {
        m_currentServer->SetText(entry.name);
        m_currentServer->Invalidate();
    }
    ApplyServerTitle(entry.name);
}

void CSERVERLISTDLG::ApplyServerTitle(const char* serverName) {
    const std::string base = m_owner->GetSkinConfig().GetGlobals().title;
    const std::size_t dash = base.rfind('-');
    if (dash == std::string::npos) {
        // Shows at the game window's next repaint.
        m_owner->SetTitleText(base);
        return;
    }
    m_owner->SetTitleText(base.substr(0, dash + 1) + serverName + "--" + base.substr(dash + 1));
    m_owner->DrawTitle();
}

void CSERVERLISTDLG::LogOut() {
    if (!m_owner || m_restartArguments[0] == '\0') return;
    // Ending the game window may take this panel with it.
    CGameDialog& owner = *m_owner;
    const std::string arguments = m_restartArguments;
    owner.EndDialogOk();
    owner.RelaunchSelf(arguments);
}

void CSERVERLISTDLG::OnPaint(platform::Canvas& canvas) {
    if (!m_view) return;
    const platform::Rect rect = m_view->GetRect();
    const int w = rect.Width();
    const int h = rect.Height();
    PaintPanelFrame(canvas, w, h, kBlack, kFrameColor, kFrameWidth);
}

void CSERVERLISTDLG::OnCommand(int controlId) {
    if (controlId == kSwitchButtonId) SwitchServer();
    if (controlId == kLogOutId) LogOut();
}

void CSERVERLISTDLG::OnPostedMessage(unsigned message, std::uintptr_t wParam) {
    m_listRequest.TakeAnswer(message, wParam);
}

platform::KeyRoute CSERVERLISTDLG::OnPreTranslateKey(const platform::KeyEvent&) {
    // Enter and Escape neither press a default button nor close the panel:
    // every key goes on to the focused control.
    return platform::KeyRoute::PassOn;
}
