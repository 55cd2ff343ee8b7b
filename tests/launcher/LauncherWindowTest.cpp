/*
 * Runs the launcher dialog against a fake platform and checks what the user and the host would
 * notice. A test first installs a skin built in memory, then queues its steps, and only then calls
 * Run(), whose modal loop plays the steps while the windows are up. The fixture is itself the
 * host, so game addresses land in its own list. The launcher is gone once Run() returns, so the
 * steps copy window state into locals that are checked afterwards.
 */
#include "launcher/LauncherTranslucentDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/RetryPage.h"
#include "fake/FakePlatform.h"
#include "launcher/LauncherHost.h"
#include "skin/SkinConfig.h"
#include "skin/StartupReporter.h"
#include "support/LauncherSkin.h"
#include "support/TestFiles.h"
#include "update/PendingUpdate.h"

namespace {

using fake::FakeCustomView;
using fake::FakeLayeredWindow;
using fake::FakeWebView;
using fake::WindowKind;


struct RecordingReporter : StartupReporter {
    std::vector<std::string> failures;
    void ReportStartupFailure(const std::string& text) override { failures.push_back(text); }
};

// The launcher windows on the fake platform, hosted by the test: the skin
// comes from memory and the game address the login hands over is recorded.
class LauncherWindowTest : public ::testing::Test, public LauncherHost {
protected:
    // The close test expects this file name, without folder and extension, as its message box
    // caption.
    LauncherWindowTest() { fake.system.modulePath = "/games/demo/Launcher.exe"; }

    // Builds the package as an ELF image followed by a zip, with the config added to the pictures
    // as one more entry. The skin is opened, loaded and parsed in that order, and the background
    // is then read from the same package. The ASSERT macros need a void function and leave only
    // this one when they fail.
    void Install(const Bytes& config, std::vector<std::pair<std::string, Bytes>> items = LauncherPictures()) {
        items.emplace_back("config/cg.txt", config);
        package = MakeElf64(0x200) + MakeZip(items);
        ASSERT_TRUE(skin.OpenPackageBytes(reinterpret_cast<const std::uint8_t*>(package.data()), package.size()));
        ASSERT_TRUE(skin.LoadIni("config/cg.txt"));
        ASSERT_TRUE(skin.ParseConfig());
        ASSERT_TRUE(skin.LoadGdiplusImage("config/main1.png", background));
    }
    // Shows the launcher until it ends, with the test's steps while it is on screen.
    void Run() {
        CLauncherTranslucentDlg launcher(*this, background, "");
        launcher.DoModal();
    }
    // The steps are stored and run later, inside DoModal(). Locals they capture by reference must
    // therefore live until Run() returns.
    void WhileLauncherRuns(std::function<void()> steps) {
        fake.ui.modalScripts.push_back([steps](platform::Window&) { steps(); });
    }

    FakeWebView* LoginArea() { return fake.ui.Find<FakeWebView>(WindowKind::WebView, 150); }
    // Gives null when no such button was made, which the missing picture test relies on.
    FakeCustomView* Button(int id) { return fake.ui.Find<FakeCustomView>(WindowKind::CustomView, id); }
    FakeLayeredWindow* Background() { return fake.ui.Find<FakeLayeredWindow>(WindowKind::Layered); }

    // LauncherHost
    platform::Platform& GetPlatform() override { return fake; }
    SkinConfig& GetSkinConfig() override { return skin; }
    const std::shared_ptr<PendingUpdate>& GetPendingUpdate() const override { return pending; }
    void SetGameUrl(const std::string& url) override { gameUrls.push_back(url); }

    // The order of these members matters: skin is built from reporter and fake, and pending from
    // fake, so both must be declared before them.
    fake::FakePlatform fake;
    RecordingReporter reporter;
    SkinConfig skin{reporter, fake.GetPictureDecoder()};
    Bytes package;
    Picture background;
    std::shared_ptr<PendingUpdate> pending = std::make_shared<PendingUpdate>(fake);
    std::vector<std::string> gameUrls;
};

// The page width tells whether the area was revealed: it stays 0 for about:blank and for the
// address with "javacript" in it, and becomes 300 for javascript:void(0). The revealing address
// comes last because all three use the same area, where an earlier width could linger.
TEST_F(LauncherWindowTest, OnlyRealDocumentsRevealTheArea) {
    Install(LauncherConfig(""));
    std::vector<int> widths;
    WhileLauncherRuns([&] {
        FakeWebView* area = LoginArea();
        for (const char* url : {"about:blank", "http://x/javacript.html", "javascript:void(0)"}) {
            area->LoadPage(url);
            widths.push_back(area->pageWidth);
        }
    });
    Run();
    EXPECT_EQ(widths, (std::vector<int>{0, 0, 300}));
}

// The platform is down at start: the login area shows the retry page at once,
// and once the platform is back its retry brings the login page, which hands
// the game over as usual.
TEST_F(LauncherWindowTest, AFailedLoginPageShowsTheRetryPageUntilThePlatformIsBack) {
    // The colour is a number with red in the lowest byte: 11198975 is 0xAAE1FF, so red is FF,
    // green E1 and blue AA, which the page must show as #FFE1AA.
    Install(LauncherConfig("titleColor=11198975"));
    const std::string game = "http://127.0.0.1:18765/game/enter?skey=3";
    WhileLauncherRuns([&] {
        FakeWebView* area = LoginArea();
        platform::NavigateFailure failure;
        failure.kind = platform::NavigateFailure::Kind::NoConnection;
        area->FireNavigateError(kLogin, failure);
        // Stops the steps here when no page came, since the next lines read htmlPages[0].
        ASSERT_EQ(area->htmlPages.size(), 1u);
        EXPECT_NE(area->htmlPages[0].find("127.0.0.1:18765：无法建立连接"), std::string::npos);
        EXPECT_NE(area->htmlPages[0].find("color:#FFE1AA"), std::string::npos);
        EXPECT_EQ(area->pageWidth, 300);
        EXPECT_EQ(area->pageHeight, 200);
        EXPECT_TRUE(area->redraw);
        // The blank document that follows the retry page must not count as the game address; the
        // check after Run() allows just one entry.
        area->LoadPage("about:blank");

        // Still down: the retry fails again and the page comes again.
        EXPECT_TRUE(area->FireBeforeNavigate(RetryPage::kRetryAddress));
        EXPECT_EQ(area->navigations.back(), kLogin);
        area->FireNavigateError(kLogin, failure);
        EXPECT_EQ(area->htmlPages.size(), 2u);
        area->LoadPage("about:blank");

        EXPECT_TRUE(area->FireBeforeNavigate(RetryPage::kRetryAddress));
        EXPECT_EQ(area->navigations.back(), kLogin);
        area->LoadPage(kLogin);
        // The game address goes to the host instead of being shown, so the load yields no
        // document.
        EXPECT_EQ(area->LoadPage(game), platform::kNoDocument);
    });
    Run();
    EXPECT_EQ(gameUrls, std::vector<std::string>{game});
}

// This config names no marker, so the first address the area loads goes to the host as the game
// address, even about:blank. With LauncherConfig, the retry test above expects the same load to be
// passed over.
TEST_F(LauncherWindowTest, AnEmptyMarkerHandsOverTheFirstNavigation) {
    Install("[global]\r\nlinkCount=1\r\n[link1]\r\ntype=4\r\nurl=http://login/\r\nwidth=5\r\nheight=5\r\n");
    WhileLauncherRuns([&] { LoginArea()->LoadPage("about:blank"); });
    Run();
    EXPECT_EQ(gameUrls, std::vector<std::string>{"about:blank"});
}

TEST_F(LauncherWindowTest, CloseAsksFirstWithTheProgramsNameAsCaption) {
    Install(LauncherConfig(""));
    // One answer for each click, in order: the first keeps the launcher open, the second ends it.
    fake.ui.answers = {platform::MessageBoxAnswer::Cancel, platform::MessageBoxAnswer::Ok};
    // Starts at a value the check rejects, so the test also fails if the steps never ran.
    std::size_t endedAfterCancel = 99;
    WhileLauncherRuns([&] {
        Button(203)->Click();
        endedAfterCancel = fake.ui.endedModals.size();
        Button(203)->Click();
    });
    Run();
    EXPECT_EQ(endedAfterCancel, 0u);
    ASSERT_EQ(fake.ui.messageBoxes.size(), 2u);
    EXPECT_EQ(fake.ui.messageBoxes[0].text, "Quit?");
    EXPECT_EQ(fake.ui.messageBoxes[0].caption, "Launcher");
    EXPECT_EQ(fake.ui.messageBoxes[0].flags, 0x3101u);
    EXPECT_EQ(fake.ui.endedModals.size(), 1u);
    EXPECT_TRUE(gameUrls.empty());
}

TEST_F(LauncherWindowTest, ButtonsOpenTheirLinksAndMinimiseBothWindows) {
    Install(LauncherConfig(""));
    bool bothMinimized = false;
    WhileLauncherRuns([&] {
        Button(201)->Click();
        Button(202)->Click();
        auto* layer = fake.ui.Find<fake::FakeColorKeyedWindow>(WindowKind::ColorKeyed);
        // Read while the launcher is up. The background and the colour-keyed window are separate
        // windows, so each is checked, the latter only if it was found.
        bothMinimized = Background()->minimized && layer && layer->minimized;
    });
    Run();
    EXPECT_EQ(fake.system.shellOpened, std::vector<std::string>{"http://127.0.0.1:18765/register?a=1&b=2"});
    EXPECT_TRUE(bothMinimized);
}

// Keys typed into the login page are the companion's: its dialog processing
// hands them to the page. Only keys pressed on the background are filtered.
TEST_F(LauncherWindowTest, KeysReachTheLoginPageAndAreFilteredOnlyOnTheBackground) {
    struct Case {
        const char* name;
        bool onBackground;
        platform::KeyEvent key;
        bool swallowed;
    };
    // The braces hold the key, then Ctrl, then Shift: {'V', true} is Ctrl+V and {'A', false, true}
    // is Shift+A.
    const platform::KeyEvent shiftA{'A', false, true}, shift1{'1', false, true}, ctrlV{'V', true},
        ctrlC{'C', true}, shiftTab{0x09, false, true}, ctrlX{'X', true};
    const Case cases[] = {
        {"Shift+A in the page", false, shiftA, false},     {"Shift+1 in the page", false, shift1, false},
        {"Ctrl+V in the page", false, ctrlV, false},       {"Ctrl+C in the page", false, ctrlC, false},
        {"Shift+Tab in the page", false, shiftTab, false}, {"a in the page", false, {'A'}, false},
        {"Enter in the page", false, {0x0D}, false},       {"Escape in the page", false, {0x1B}, false},
        {"F5 on the background", true, {0x74}, true},      {"Ctrl+X on the background", true, ctrlX, true},
        {"Enter on the background", true, {0x0D}, false},  {"a on the background", true, {'A'}, false},
    };
    Install(LauncherConfig(""));
    std::vector<std::string> wrong;
    WhileLauncherRuns([&] {
        for (const Case& c : cases) {
            const platform::WindowId target = c.onBackground ? Background()->id : LoginArea()->id;
            // PressKey tells whether the key was swallowed. Collecting the names of the cases that
            // differ lets one run report all of them.
            if (fake.ui.PressKey(target, c.key) != c.swallowed) wrong.push_back(c.name);
        }
    });
    Run();
    EXPECT_EQ(wrong, std::vector<std::string>{});
    // Enter and Escape are among the keys pressed, and neither may end the dialog.
    EXPECT_TRUE(fake.ui.endedModals.empty());
}

// Links are made in order until a picture fails to load: button 201 and the login area are there,
// 202 and 203 are not. The dialog still runs, and the failure is reported once.
TEST_F(LauncherWindowTest, AMissingLinkPictureStopsAtThatLink) {
    auto pictures = LauncherPictures();
    pictures.erase(std::remove_if(pictures.begin(), pictures.end(),
                                  [](const auto& item) { return item.first == "config/3_d.png"; }),
                   pictures.end());
    Install(LauncherConfig(""), pictures);
    // Both start at the failing value, so steps that never ran cannot pass.
    bool linkKept = false, laterMade = true;
    WhileLauncherRuns([&] {
        linkKept = Button(201) != nullptr && LoginArea() != nullptr;
        laterMade = Button(202) != nullptr || Button(203) != nullptr;
    });
    Run();
    EXPECT_TRUE(linkKept);
    EXPECT_FALSE(laterMade);
    EXPECT_EQ(reporter.failures, std::vector<std::string>{"读取图片失败"});
}

}  // namespace
