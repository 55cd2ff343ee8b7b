#pragma once

// A game window on a small skin package written to disk, run against the fake
// platform. Shared by the game window's tests and those of its panels.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/FixedText.h"
#include "browser/WebBrowserEx.h"
#include "fake/FakePlatform.h"
#include "game/GameDialog.h"
#include "game/GmChatWnd.h"
#include "game/PlatformService.h"
#include "skin/SkinConfig.h"
#include "support/TestFiles.h"
#include "toolkit/CxSkinButton.h"

namespace gamefixture {

// The frame pictures' sizes: all different, so that a mix-up shows.
struct FrameSize {
    int width, height;
};
inline constexpr FrameSize kFrame[8] = {{6, 27}, {58, 27}, {8, 26}, {3, 2}, {5, 2}, {4, 5}, {2, 3}, {7, 6}};
inline constexpr int W(int n) { return kFrame[n - 1].width; }
inline constexpr int H(int n) { return kFrame[n - 1].height; }

// Toolbar pictures: 24 x 20 with 2 pixels between state images, and the GM chat
// button's 40 x 20 with 1 pixel.
inline constexpr int kButtonPic = 9;
inline constexpr int kGmPic = 10;
inline constexpr int kButtonWidth = 24, kButtonHeight = 20, kButtonInterval = 2;
inline constexpr int kButtonPicX = 0, kButtonPicY = 100;
inline constexpr int kGmWidth = 40, kGmPicX = 100, kGmPicY = 100;

inline constexpr const char* kUserNameService = "http://127.0.0.1:18765/api/platform";
inline constexpr const char* kStartUrl = "http://s12.game.velmoraquillon.com/play?skey=12&x=1";

// Every pixel of the style picture tells where it was: 0xFF00yyxx, so a piece
// cut out of it names its origin by its first pixel.
inline std::uint32_t StylePixel(int x, int y) {
    return 0xFF000000u | (static_cast<std::uint32_t>(y) << 8) | static_cast<std::uint32_t>(x);
}
inline Bytes StylePng() {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) pixels.push_back(StylePixel(x, y));
    }
    return MakePng(256, 256, pixels);
}
inline Bytes LogoPng() { return MakePng(40, 20, std::vector<std::uint32_t>(800, 0xFF336699u)); }

// The toolbar of the tests: one record of each kind the window knows.
inline std::vector<std::string> DefaultButtons() {
    const auto record = [](int type, int x, const std::string& extra) {
        return "type=" + std::to_string(type) + "\r\nx=" + std::to_string(x) + "\r\ny=4\r\nimage=" +
               std::to_string(type == 14 ? kGmPic : kButtonPic) + "\r\n" + extra;
    };
    return {
        record(5, -28, "tips=Close\r\n"),
        record(6, -56, ""),
        record(10, -56, ""),
        record(7, -84, ""),
        record(8, -112, "shortCut=9\r\n"),
        record(11, -140, "shortCut=8\r\n"),
        record(12, -168, "url=http://127.0.0.1:18765/feedback\r\n"),
        record(13, 404, ""),
        record(14, -300, "title=GM\r\n"),
        record(15, -196, ""),
        record(16, -224, ""),
        record(18, -252, ""),
        record(1, -400, "url=http://127.0.0.1:18765/forum?a=1;b=2\r\n"),
    };
}

// What a test may change of the skin.
struct GameSkin {
    std::string globals;  // extra [global] lines, "key=value\r\n" each
    // The signed services' keys.
    std::string service = "urlplatform=" + std::string(kUserNameService) +
                          "\r\nplatform=demo\r\ngkey=demogame\r\nskey=s1\r\nsign=key\r\n";
    std::vector<std::string> buttons = DefaultButtons();
    std::vector<std::string> menus;  // [menu%d] bodies
    std::string tail;                // more sections; a repeated key keeps its last value
};

inline Bytes GameConfig(const GameSkin& skin) {
    std::string text =
        "[global]\r\nlinkCount=1\r\ntitle=Demo\r\ncloseMsg=Quit?\r\nnotityTitle=Demo game\r\n"
        "clearFlashTitle=Cleaner\r\nclearFlashMsg=Clear the cache?\r\n"
        "titlex=10\r\ntitley=5\r\ntitleWidth=200\r\ntitleHeight=20\r\ntitleColor=65535\r\n"
        "logx=300\r\nlogy=2\r\nminGameWidth=1100\r\nminGameHeight=650\r\n"
        "picCount=10\r\n";
    text += skin.service;
    for (int n = 1; n <= 8; ++n) text += "edgeImage" + std::to_string(n) + "=" + std::to_string(n) + "\r\n";
    text += "gameButtonCount=" + std::to_string(skin.buttons.size()) + "\r\n";
    text += "menuCount=" + std::to_string(skin.menus.size()) + "\r\n";
    text += skin.globals;
    text += "[link1]\r\ntype=4\r\nurl=http://127.0.0.1:18765/login\r\n";
    int x = 0;
    for (int n = 1; n <= 8; ++n) {
        text += "[gamePic" + std::to_string(n) + "]\r\nx=" + std::to_string(x) + "\r\ny=0\r\nwidth=" +
                std::to_string(W(n)) + "\r\nheight=" + std::to_string(H(n)) + "\r\n";
        x += W(n) + 2;
    }
    text += "[gamePic9]\r\nx=" + std::to_string(kButtonPicX) + "\r\ny=" + std::to_string(kButtonPicY) +
            "\r\nwidth=24\r\nheight=20\r\ninterval=2\r\ncount=3\r\n";
    text += "[gamePic10]\r\nx=" + std::to_string(kGmPicX) + "\r\ny=" + std::to_string(kGmPicY) +
            "\r\nwidth=40\r\nheight=20\r\ninterval=1\r\ncount=3\r\n";
    for (std::size_t i = 0; i < skin.buttons.size(); ++i) {
        text += "[gamebutton" + std::to_string(i + 1) + "]\r\n" + skin.buttons[i];
    }
    for (std::size_t i = 0; i < skin.menus.size(); ++i) {
        text += "[menu" + std::to_string(i + 1) + "]\r\n" + skin.menus[i];
    }
    return text + skin.tail;
}

// The signed address of a service request of the fixture's keys with that skey.
inline std::string ServiceAddress(int type, const char* skey) {
    GlobalSettings globals;
    CopyFixedText(globals.urlplatform, kUserNameService);
    CopyFixedText(globals.platform, "demo");
    CopyFixedText(globals.gkey, "demogame");
    CopyFixedText(globals.skey, skey);
    CopyFixedText(globals.sign, "key");
    return BuildSignedAddress(globals, type);
}

// The address the user-name service is asked at once the skey is known.
inline std::string UserNameAddress(const char* skey) { return ServiceAddress(PlatformService::kUserName, skey); }

// The client on disk with its skin, the skin opened, and a game window on it.
class GameWindowFixture {
public:
    // Writes the package and opens the skin on it; false when it does not open.
    bool Install(const GameSkin& skin = GameSkin(), std::vector<std::pair<std::string, Bytes>> items = {
                                                        {"config/style.png", StylePng()},
                                                        {"config/logo.png", LogoPng()}}) {
        items.emplace_back("config/cg.txt", GameConfig(skin));
        fake.system.modulePath = dir.Write("Launcher.exe", MakeElf64(0x200) + MakeZip(items));
        config = std::make_unique<SkinConfig>(reporter, fake.decoder);
        return config->OpenPackage(fake.system.modulePath) && config->LoadIni("config/cg.txt") &&
               config->ParseConfig();
    }

    // Makes the game window on the address (Install first).
    CGameDialog& Make(const std::string& startUrl = kStartUrl) {
        dialog = std::make_unique<CGameDialog>(fake, *config);
        dialog->SetStartUrl(startUrl);
        return *dialog;
    }

    // Runs the window; steps run while it is on screen (its modal loop).
    void RunWindow(std::function<void(CGameDialog&)> steps = nullptr) {
        fake.ui.modalScripts.push_back([this, steps](platform::Window&) {
            if (steps) steps(*dialog);
        });
        dialog->RunModal();
    }

    // A chat window of the test's own in place of the set-up's.
    void SetGmChat(std::unique_ptr<CGmChatWnd> chat) { dialog->m_gmChat = std::move(chat); }

    // The same, for fixtures not mixed with ::testing::Test (whose Run hides it).
    void Run(std::function<void(CGameDialog&)> steps = nullptr) { RunWindow(std::move(steps)); }

    // Install, make and run in one go.
    void Start(std::function<void(CGameDialog&)> steps, const GameSkin& skin = GameSkin(),
               const std::string& startUrl = kStartUrl) {
        ASSERT_TRUE(Install(skin));
        Make(startUrl);
        RunWindow(std::move(steps));
    }

    fake::FakeTopWindow* Window() const { return dynamic_cast<fake::FakeTopWindow*>(dialog->GetWindow()); }
    fake::FakeWebView* Browser() const {
        return dialog->GetBrowser() ? dynamic_cast<fake::FakeWebView*>(dialog->GetBrowser()->GetWindow()) : nullptr;
    }
    fake::FakeCustomView* Button(ButtonType type) const {
        CxSkinButton* button = dialog->FindButtonByType(type);
        return button ? dynamic_cast<fake::FakeCustomView*>(button->GetWindow()) : nullptr;
    }
    // A child control of the game window by id (check box 197, logo 300).
    template <class T>
    T* Child(fake::WindowKind kind, int controlId) const {
        for (fake::FakeWindowState* w : fake.ui.windows) {
            if (w->kind == kind && w->controlId == controlId && w->parent == dialog->GetWindow()) {
                return dynamic_cast<T*>(w);
            }
        }
        return nullptr;
    }
    fake::FakeCheckBox* StartCheckBox() const {
        return Child<fake::FakeCheckBox>(fake::WindowKind::CheckBox, CGameDialog::kStartCheckBoxId);
    }
    fake::FakeStaticPicture* Logo() const {
        return Child<fake::FakeStaticPicture>(fake::WindowKind::StaticPicture, CGameDialog::kLogoId);
    }
    // The service requests made so far run on their workers, and their answers
    // reach the windows that asked (as the UI thread's loop would deliver them).
    void AnswerRequests() {
        fake.system.RunThreads();
        fake.ui.RunPosted();
    }
    // The service answers the user-name request of the skey with this body.
    void AnswerUserName(const std::string& body, int status = 200, const char* skey = "s12") {
        fake.http.answers[UserNameAddress(skey)].status = status;
        fake.http.answers[UserNameAddress(skey)].body = body;
    }

    TempDir dir;
    fake::FakePlatform fake;
    RecordingReporter reporter;
    std::unique_ptr<SkinConfig> config;
    std::unique_ptr<CGameDialog> dialog;
};

}  // namespace gamefixture
