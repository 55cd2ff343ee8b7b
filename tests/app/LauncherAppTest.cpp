/*
 * Starts the real LauncherApp against a fake platform and reads back what the fakes recorded. A
 * test writes a client program with its skin package into a temporary folder, queues the steps to
 * run while a window is open, and then calls Start, which runs the launcher and the game window
 * before it returns. Steps and fake answers therefore have to be in place before Start, and
 * anything that lives only as long as a window has to be looked at from inside a step. The game
 * window is replaced by a recorder, so what is tested is the hand-over of the address and not the
 * game itself. The last test reads version texts straight from program files, without an
 * application.
 */
#include "app/LauncherApp.h"
#include "app/VersionText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "base/Log.h"
#include "browser/RetryPage.h"
#include "browser/WebBrowserEx.h"
#include "fake/FakePlatform.h"
#include "launcher/LauncherStandardDlg.h"
#include "launcher/LauncherTranslucentDlg.h"
#include "support/LauncherSkin.h"
#include "support/TestFiles.h"

namespace {

using fake::FakeCustomView;
using fake::FakeLayeredWindow;
using fake::FakeWebView;
using fake::WindowKind;

// A game window that records that the application ran it, and runs the
// test's steps while it is open.
class RecordedGameWindow : public GameWindow {
public:
    // runs refers to the harness's counter, so the count survives the window, which the
    // application owns and destroys. steps may be empty.
    RecordedGameWindow(int& runs, std::function<void()> steps) : m_runs(runs), m_steps(std::move(steps)) {}
    void RunModal() override {
        // Counted before the steps, so they see the run and it stays recorded even if one of them
        // throws.
        ++m_runs;
        // Calling an empty std::function would throw, and tests that don't care about the open
        // game window leave the steps unset.
        if (m_steps) m_steps();
    }

private:
    int& m_runs;
    std::function<void()> m_steps;
};


// A client on disk with its skin, started against the fake platform.
class LauncherHarness {
public:
    // Writes the client with its skin and points the fake's module path at it.
    void Install(const Bytes& config, std::vector<std::pair<std::string, Bytes>> items = LauncherPictures()) {
        // items is a copy, so the caller's list stays as it was. An empty list still gives a
        // package, holding the configuration alone: that is how the tests get a skin without its
        // background.
        items.emplace_back("config/cg.txt", config);
        // The package goes directly behind the image, where the client looks for it. The bytes are
        // ELF although the name ends in .exe: the image format is told from the contents, while
        // the name matters for the backup, script and download names the tests expect.
        fake.system.modulePath = dir.Write("Launcher.exe", MakeElf64(0x200) + MakeZip(items));
    }

    // Returns what InitInstance returned, which is false for a failed start and also for one that
    // ran launcher and game to their end; StartupFailed() tells the two apart. A second call
    // builds the new application before the previous one is destroyed.
    bool Start(std::vector<std::string> arguments = {}) {
        app = std::make_unique<LauncherApp>(
            fake,
            [this](LauncherApp&, const std::string& url, GameRoad road) {
                // Noted when the application asks for a game window, before that window runs; an
                // empty gameUrls therefore means that none was even made.
                gameUrls.push_back(url);
                gameRoads.push_back(road);
                // whileGameRuns is copied here, so a test that sets it after the game window was
                // made changes nothing. gameRuns goes by reference.
                return std::make_unique<RecordedGameWindow>(gameRuns, whileGameRuns);
            },
            std::move(arguments));
        return app->InitInstance();
    }

    // Runs the launcher with the test's steps while it is on screen.
    void WhileLauncherRuns(std::function<void()> steps) {
        // The closure keeps its own copy of steps, but what the test's lambda captured by
        // reference must live until Start has returned.
        fake.ui.modalScripts.push_back([steps](platform::Window&) { steps(); });
    }

    // This and the next two look the window up at the moment of the call, so a pointer from them
    // is good only while that window exists. Background() gives nullptr once the launcher is gone.
    FakeWebView* LoginArea() { return fake.ui.Find<FakeWebView>(WindowKind::WebView, 150); }
    FakeCustomView* Button(int id) { return fake.ui.Find<FakeCustomView>(WindowKind::CustomView, id); }
    FakeLayeredWindow* Background() { return fake.ui.Find<FakeLayeredWindow>(WindowKind::Layered); }
    std::vector<std::string> MessageTexts() {
        std::vector<std::string> texts;
        for (const auto& box : fake.ui.messageBoxes) texts.push_back(box.text);
        return texts;
    }

    // Members are destroyed from the last to the first: the application goes before the fake
    // platform it refers to, and both before the folder with the program. Keep this order when
    // adding members.
    TempDir dir;
    fake::FakePlatform fake;
    std::unique_ptr<LauncherApp> app;
    std::vector<std::string> gameUrls;
    std::vector<GameRoad> gameRoads;
    int gameRuns = 0;
    std::function<void()> whileGameRuns;
};

// The fixture is a harness itself, for tests with a single start. Tests that loop over cases make
// a fresh LauncherHarness for each case, so no window, file or message carries over.
class LauncherAppTest : public ::testing::Test, public LauncherHarness {};

// A skin silent about compositing lets the platform choose from the machine
// (software GL: off); one that says a number keeps its meaning.
TEST_F(LauncherAppTest, WebCompositingFollowsTheSkinOrTheMachine) {
    using platform::WebCompositing;
    struct Case { const char* line; WebCompositing expected; };
    // A key written without a value counts as set and reads as 0, so "webCompositing=" gives Off,
    // unlike a skin without the key. A number other than 0 leaves it to the engine, hence 2 gives
    // the same as 1.
    const Case cases[] = {
        {"", WebCompositing::HardwareOnly},
        {"webCompositing=0\r\n", WebCompositing::Off},
        {"webCompositing=\r\n", WebCompositing::Off},
        {"webCompositing=1\r\n", WebCompositing::Engine},
        {"webCompositing=2\r\n", WebCompositing::Engine},
    };
    for (const Case& c : cases) {
        LauncherHarness t;
        t.Install(LauncherConfig(c.line));
        t.Start();
        // After a failed start the fake may still hold its initial value, and the comparison below
        // would say nothing about the skin.
        ASSERT_FALSE(t.app->StartupFailed()) << c.line;
        EXPECT_EQ(t.fake.ui.webCompositing, c.expected) << "'" << c.line << "'";
    }
}

// WebGL likewise: a silent skin leaves it to the machine (software GL: off).
TEST_F(LauncherAppTest, WebGlFollowsTheSkinOrTheMachine) {
    using platform::WebGl;
    struct Case { const char* line; WebGl expected; };
    // The last row sets the other key alone: turning compositing on must not switch WebGL on with
    // it.
    const Case cases[] = {
        {"", WebGl::HardwareOnly},          {"webGL=0\r\n", WebGl::Off},       {"webGL=\r\n", WebGl::Off},
        {"webGL=1\r\n", WebGl::Engine},     {"webGL=2\r\n", WebGl::Engine},
        {"webCompositing=1\r\n", WebGl::HardwareOnly},
    };
    for (const Case& c : cases) {
        LauncherHarness t;
        t.Install(LauncherConfig(c.line));
        t.Start();
        ASSERT_FALSE(t.app->StartupFailed()) << c.line;
        EXPECT_EQ(t.fake.ui.webGl, c.expected) << "'" << c.line << "'";
    }
}

// The skin's word reaches the platform before any web view is made, with the
// game's own per-user folder (the log's), never the program's.
TEST_F(LauncherAppTest, WebEngineFollowsTheSkin) {
    using platform::WebEngine;
    struct Case { const char* line; WebEngine expected; };
    // "chromium" is neither of the two known names and falls back to Ie like a missing key.
    const Case cases[] = {
        {"", WebEngine::Ie}, {"webEngine=edge\r\n", WebEngine::Edge}, {"webEngine=ie\r\n", WebEngine::Ie},
        {"webEngine=chromium\r\n", WebEngine::Ie},
    };
    for (const Case& c : cases) {
        LauncherHarness t;
        // The fake begins with the opposite engine, so the check below passes only if the
        // application really set the value, also where Ie is expected.
        t.fake.ui.webEngine = c.expected == WebEngine::Ie ? WebEngine::Edge : WebEngine::Ie;
        t.fake.system.stateFolder = t.dir.Path() + "/state";
        t.Install(LauncherConfig(c.line));
        t.Start();
        ASSERT_FALSE(t.app->StartupFailed()) << c.line;
        EXPECT_EQ(t.fake.ui.webEngine, c.expected) << "'" << c.line << "'";
        // "Demo" is the skin's title, which names the game's folder inside the state folder.
        EXPECT_EQ(t.fake.ui.webEngineFolder, t.dir.Path() + "/state/Demo") << c.line;
    }
}

// Each case breaks one step of the start-up. Whatever the step, no window may open and the failure
// must be remembered; what differs is whether the player gets a message and which item is named.
TEST_F(LauncherAppTest, StartupFailuresEndTheProgramWithTheirMessage) {
    struct Case {
        const char* what;
        std::function<void(LauncherHarness&)> setUp;
        std::vector<std::string> messages;
        // Compared as a part of the reported text, since the full text can hold the path of the
        // temporary folder, which changes from run to run.
        const char* failingItem;  // what whoever supports the player is told
    };
    // An unreadable program file and a skin without links end the program without a message box,
    // so their message lists are empty although StartupFailed() is true. The "no configuration"
    // case replaces the program Install wrote by one whose package holds just a picture.
    const Case cases[] = {
        {"network unusable", [](LauncherHarness& t) { t.Install(LauncherConfig("")); t.fake.system.networking = false; },
         {"网络初始化失败"}, ""},
        {"own file unreadable", [](LauncherHarness& t) { t.fake.system.modulePath = t.dir.Path() + "/missing"; }, {},
         "/missing cannot be opened"},
        {"nothing appended",
         [](LauncherHarness& t) { t.fake.system.modulePath = t.dir.Write("Launcher.exe", MakeElf64(0x200)); },
         {"没有附加配置文件,请打包配置文件"}, "the skin package is not appended to the program"},
        {"no configuration", [](LauncherHarness& t) { t.Install("", {}); t.fake.system.modulePath = t.dir.Write(
             "Launcher.exe", MakeElf64(0x200) + MakeZip({{"config/main1.png", Png(4, 4, 0)}})); },
         {"读取ini文件失败"}, "config/cg.txt is missing"},
        {"no links", [](LauncherHarness& t) { t.Install("[global]\r\nlinkCount=0\r\n"); }, {}, ""},
        {"no background", [](LauncherHarness& t) { t.Install(LauncherConfig(""), {}); }, {"读取图片失败"},
         "config/main1.png is missing"},
        {"background does not decode",
         [](LauncherHarness& t) { t.Install(LauncherConfig(""), {{"config/main1.png", "not a picture"}}); },
         {"读取图片失败"}, "config/main1.png does not decode"},
    };
    for (const Case& c : cases) {
        LauncherHarness t;
        c.setUp(t);
        EXPECT_FALSE(t.Start()) << c.what;
        EXPECT_EQ(t.MessageTexts(), c.messages) << c.what;
        for (const auto& box : t.fake.ui.messageBoxes) {
            // The network message does not come from reading the skin, and its caption is left out
            // of this check.
            if (box.text != "网络初始化失败") {
                EXPECT_EQ(box.caption, "启动失败") << c.what;
            }
        }
        EXPECT_TRUE(t.fake.ui.modalRuns.empty()) << c.what;
        EXPECT_TRUE(t.gameUrls.empty()) << c.what;
        EXPECT_TRUE(t.app->StartupFailed()) << c.what;
        // The application keeps the first message shown, or an empty text when it ended without
        // one.
        EXPECT_EQ(t.app->StartupFailure(), c.messages.empty() ? "" : c.messages.front()) << c.what;
        EXPECT_NE(t.app->FailingItem().find(c.failingItem), std::string::npos) << c.what << ": " << t.app->FailingItem();
    }
}

// The log sits in the game's own state folder, named after its title, and
// holds the start-up's steps; addresses lose what they carry.
TEST_F(LauncherAppTest, TheLogNamesTheFailingItemAndNeverWhatAnAddressCarries) {
    // The log is a real file that is read back from disk, so the client must join its path with
    // the separator used in logPath.
    fake.files.separator = '/';
    fake.system.stateFolder = dir.Path() + "/state";
    const std::string logPath = dir.Path() + "/state/Demo/client.log";
    auto logText = [&logPath] {
        std::ifstream in(logPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };

    Install(LauncherConfig(""), {});
    EXPECT_FALSE(Start());
    std::string log = logText();
    EXPECT_NE(log.find("[start] client " + ClientVersion() + " starts: "), std::string::npos) << log;
    EXPECT_NE(log.find("[start] config/main1.png is missing"), std::string::npos) << log;
    EXPECT_NE(log.find("[start] start-up failed: 读取图片失败"), std::string::npos) << log;

    // The second start has its pictures and gets as far as the launcher. The argument takes the
    // place of the skin's login address and carries a user, a signature and a fragment.
    Install(LauncherConfig(""));
    Start({"http://127.0.0.1:18765/enter?user=bob&sign=0123abcd#session"});
    log = logText();
    EXPECT_NE(log.find("[start] skin loaded: Demo, version none"), std::string::npos) << log;
    // The line break directly after "enter" proves that the address was cut at the question mark.
    // The loop below then searches the whole log, not just this line.
    EXPECT_NE(log.find("[start] the launcher opens http://127.0.0.1:18765/enter\n"), std::string::npos) << log;
    for (const char* secret : {"bob", "0123abcd", "session"}) EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    // The log belongs to the process, not to the application object; left open, it would still
    // point into this test's folder when later tests run.
    Log::Process().Close();
}

// The limit lies between two and three characters: "ab" still brings up the launcher, seen as one
// modal run, while "abc" goes straight to the game window.
TEST_F(LauncherAppTest, FirstUrlLongerThanTwoCharactersOpensTheGameWindowDirectly) {
    for (const char* firstUrl : {"", "ab"}) {
        LauncherHarness t;
        t.Install(LauncherConfig(std::string("firstUrl=") + firstUrl));
        t.Start();
        EXPECT_EQ(t.fake.ui.modalRuns.size(), 1u) << firstUrl;
        EXPECT_TRUE(t.gameUrls.empty()) << firstUrl;
    }
    Install(LauncherConfig("firstUrl=abc"));
    Start();
    EXPECT_EQ(gameUrls, std::vector<std::string>{"abc"});
    EXPECT_EQ(gameRoads, std::vector<GameRoad>{GameRoad::FirstWindow});
    EXPECT_EQ(gameRuns, 1);
    EXPECT_EQ(Background(), nullptr);
    EXPECT_TRUE(fake.system.threads.empty());  // no update check without the launcher
}

// The script and the backup are made beside the program, whatever folder it
// was started from: that is where start-up clears them.
TEST_F(LauncherAppTest, LeftoversOfAnUpdateAreDeletedOnlyInTheProgramsFolder) {
    // With a firstUrl the start skips the launcher, so the clean-up can be checked without any
    // steps for a window.
    Install(LauncherConfig("firstUrl=http://game/"));
    const std::string here = dir.Path() + "\\";
    const std::string elsewhere = fake.files.currentDirectory + "\\";
    for (const std::string& path : {here + "Launcher_back_up.exe", here + "Launcher_update.bat",
                                    elsewhere + "Launcher_back_up.exe", elsewhere + "Launcher_update.bat",
                                    here + "keep.txt"}) {
        fake.files.Put(path, "x");
    }
    Start();
    // The whole list is compared, order included: backup first, then script. That also shows
    // keep.txt was not touched.
    EXPECT_EQ(fake.files.deleted,
              (std::vector<std::string>{here + "Launcher_back_up.exe", here + "Launcher_update.bat"}));
    EXPECT_TRUE(fake.files.Exists(elsewhere + "Launcher_back_up.exe"));
    EXPECT_TRUE(fake.files.Exists(elsewhere + "Launcher_update.bat"));
}

// A crash or a kill during an update check leaves its downloads; the next
// start removes them, but not another running instance's.
TEST_F(LauncherAppTest, AbandonedUpdateDownloadsAreRemovedUnlessInUse) {
    // The file names at the end of the two addresses, version.txt and Launcher.exe, are the names
    // the downloads are recognised by, with a number in front.
    Install(LauncherConfig("firstUrl=http://game/\r\nversionUrl=/update/version.txt\r\nexeUrl=/update/Launcher.exe"));
    fake.system.signatureSuffix = ".sig";
    const std::string here = dir.Path() + "\\";
    const std::vector<std::string> abandoned = {here + "4093125Launcher.exe", here + "4093125Launcher.exe.sig",
                                                here + "77version.txt"};
    // Each name misses the pattern in one way: no number, a letter before the digit, 21 digits
    // (more than a 64-bit number can have), a further ending, or another folder. 512Launcher.exe
    // does fit it and is kept by its lock alone.
    const std::vector<std::string> kept = {
        here + "512Launcher.exe",  // another instance's verified build, locked
        here + "Launcher.exe.sig", here + "x1Launcher.exe", here + "123456789012345678901Launcher.exe",
        here + "1Launcher.exe.old", fake.files.currentDirectory + "\\9Launcher.exe"};
    for (const auto* list : {&abandoned, &kept}) {
        for (const std::string& path : *list) fake.files.Put(path, "x");
    }
    // Must be taken before Start and held until the checks are done; the variable keeps the lock
    // for the rest of the test.
    const auto lock = fake.files.LockFileForSwap(here + "512Launcher.exe");
    Start();
    for (const std::string& path : abandoned) EXPECT_FALSE(fake.files.Exists(path)) << path;
    for (const std::string& path : kept) EXPECT_TRUE(fake.files.Exists(path)) << path;
}

// A Linux-like client with an update server that has a newer signed build.
class LauncherUpdateTest : public LauncherAppTest {
protected:
    // download is initialised before this body runs, and dir already exists in the base class, so
    // both can be used here.
    LauncherUpdateTest() {
        Install(LauncherConfig("server=update.example\r\nversionUrl=/v.txt\r\nexeUrl=/Launcher\r\n"
                               "version=1.0\r\nupdatePublicKey=MCowBQYDK2VwAyEA\r\n"));
        fake.files.separator = '/';
        fake.system.replacement = {platform::ReplacementStyle::Script::Shell, "Launcher_update.sh", "Launcher_back_up"};
        // "2.0" against the skin's version=1.0 is what makes the client fetch the program. The
        // keys are the full addresses the client asks for, port included.
        fake.http.answers["http://update.example:80/v.txt"].body = "2.0";
        // The new build carries a skin of its own whose version is also 2.0, in agreement with the
        // version file.
        fake.http.answers["http://update.example:80/Launcher"].body =
            MakeElf64(0x200) + MakeZip({{"config/cg.txt", "[global]\r\nversion=2.0\r\n" + MinimalConfig()}});
        // The fake treats a file as properly signed by its path, so the name of the download has
        // to be known in advance.
        fake.system.signedFiles.insert(download);
    }

    // Runs the application to its end; the code it exited with, or -1.
    int Run() {
        // The fake platform throws where a real one would end the process. Catching it here lets
        // the test go on and look at the files; -1 means that Start returned in the ordinary way.
        try {
            Start();
        } catch (const fake::ProcessExit& exit) {
            return exit.code;
        }
        return -1;
    }

    std::string Script() { return fake.files.Get(dir.Path() + "/Launcher_update.sh"); }

    const std::string download = dir.Path() + "/4093125Launcher";
};

// Nobody is playing yet: the swap may end the process and start the new build.
TEST_F(LauncherUpdateTest, WhileOnlyTheLauncherIsUpTheUpdateGoesInAtOnce) {
    // The update thread runs when the test says so. Here that is while the launcher is on screen,
    // and the exit code 0 comes from the swap.
    WhileLauncherRuns([&] { fake.system.RunThreads(); });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(gameRuns, 0);
    EXPECT_NE(Script().find("exec '" + fake.system.modulePath + "'\n"), std::string::npos) << Script();
}

// A download verified while the game runs never ends it: it waits until the
// game window ends, and then only the files are swapped.
TEST_F(LauncherUpdateTest, AnUpdateVerifiedWhileTheGameRunsWaitsForTheGameToEnd) {
    // Going to a game address closes the launcher and opens the game window, whose steps then let
    // the update finish.
    WhileLauncherRuns([&] { LoginArea()->LoadPage("http://127.0.0.1:18765/game/enter?skey=3"); });
    bool playedOn = false;
    whileGameRuns = [&] {
        fake.system.RunThreads();
        // Looked at while the game is open, because after Run the script exists anyway. The update
        // is held back when no process was started, no script was written and the verified
        // download is still there.
        playedOn = fake.system.processes.empty() && !fake.files.Exists(dir.Path() + "/Launcher_update.sh") &&
                   fake.files.Exists(download);
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(gameRuns, 1);
    EXPECT_TRUE(playedOn);
    ASSERT_EQ(fake.system.processes.size(), 1u);
    EXPECT_NE(Script().find("mv -f '" + download + "' '" + fake.system.modulePath + "'\n"), std::string::npos);
    // "exec" is the script's line that starts the new build. After a finished game the files are
    // swapped without starting anything.
    EXPECT_EQ(Script().find("exec"), std::string::npos) << Script();
}

// The launcher closed by the player ends the program: an update still on its
// way is dropped rather than swapped behind the player's back later.
TEST_F(LauncherUpdateTest, AnUpdateFinishedAfterTheLauncherClosedIsDropped) {
    // Answers the question that the click on button 203 brings up; it has to be waiting before the
    // click.
    fake.ui.answers = {platform::MessageBoxAnswer::Ok};
    WhileLauncherRuns([&] { Button(203)->Click(); });
    EXPECT_EQ(Run(), -1);
    // The thread gets its turn after the application has ended, like a download that arrives too
    // late. The harness still holds the application object, so the thread can find out that it is
    // over.
    fake.system.RunThreads();
    EXPECT_TRUE(fake.system.processes.empty());
    EXPECT_FALSE(fake.files.Exists(download));
}

TEST_F(LauncherAppTest, TheDesktopShortcutIsMadeAtStart) {
    Install(LauncherConfig("firstUrl=http://game/"));
    Start();
    ASSERT_EQ(fake.system.createdShortcuts.size(), 1u);
    EXPECT_EQ(fake.system.createdShortcuts[0].first, fake.system.modulePath);
    // The fixed name is used and not the title "Demo", because no other program holds it on this
    // desktop.
    EXPECT_EQ(fake.system.createdShortcuts[0].second, fake.system.desktopFolder + "\\QuillonVelmora.lnk");
}

// The whole road: start, launcher with its buttons and page, the login page
// going to the game, the hand-over, and the game window on exactly that address.
TEST_F(LauncherAppTest, LoginHandsTheGameAddressOverToTheGameWindow) {
    Install(LauncherConfig(""));
    const std::string game = "http://127.0.0.1:18765/game/enter?skey=3&uid=7";
    // Starts as true so that the check after Start fails if the steps never ran.
    bool gameLoaded = true;
    WhileLauncherRuns([&] {
        FakeLayeredWindow* background = Background();
        // A failed ASSERT leaves just this lambda, not the test; the checks after Start still run.
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->renders, 1);
        EXPECT_EQ(background->rect.Width(), 400);
        EXPECT_EQ(background->GetText(), "Demo");
        ASSERT_NE(Button(201), nullptr);
        EXPECT_NE(Button(202), nullptr);
        EXPECT_NE(Button(203), nullptr);
        FakeWebView* area = LoginArea();
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->navigations, (std::vector<std::string>{"about:blank", kLogin}));
        // Until the login page has loaded, the area has no page size and does not redraw. Loading
        // it sets 300 by 200 and turns drawing on.
        EXPECT_EQ(area->pageWidth, 0);
        EXPECT_FALSE(area->redraw);
        area->LoadPage(kLogin);
        EXPECT_EQ(area->pageWidth, 300);
        EXPECT_EQ(area->pageHeight, 200);
        EXPECT_TRUE(area->redraw);
        // kNoDocument means that the launcher refused the navigation; it takes the address from
        // the attempt and passes it on.
        gameLoaded = area->LoadPage(game) != platform::kNoDocument;
    });
    EXPECT_FALSE(Start());
    EXPECT_FALSE(gameLoaded);  // the launcher's browser never loads the game
    EXPECT_EQ(fake.ui.endedModals.size(), 1u);
    EXPECT_EQ(gameUrls, std::vector<std::string>{game});
    EXPECT_EQ(gameRoads, std::vector<GameRoad>{GameRoad::AfterLauncher});
    EXPECT_EQ(gameRuns, 1);
    EXPECT_EQ(Background(), nullptr);  // the launcher is gone before the game window runs
    EXPECT_EQ(fake.system.threads.size(), 1u);  // the update check was started
}

// An argument that would not fit the launcher's address whole is never opened cut.
TEST(LauncherAppArgumentTest, TheFirstArgumentReplacesTheLoginAddressWhenItFits) {
    const std::string base = "http://127.0.0.1:18765/other?";
    // base has 29 characters, so 226 are added to reach 255, which with the terminator fills a
    // 256-byte text. One more, the "y" case below, and the skin's login address is opened instead.
    const std::string longest = base + std::string(255 - base.size(), 'x');
    struct Case {
        std::vector<std::string> arguments;
        std::string opened;
    };
    // Only the first argument counts: "ignored" has no effect, and an address behind "--" is not
    // picked up. A first argument that begins with dashes is not taken as an address.
    const Case cases[] = {
        {{"http://127.0.0.1:18765/other", "ignored"}, "http://127.0.0.1:18765/other"},
        {{longest}, longest},
        {{longest + "y"}, kLogin},
        {{}, kLogin},
        {{"--help"}, kLogin},
        {{"--", "http://127.0.0.1:18765/other"}, kLogin},
    };
    for (const Case& c : cases) {
        // front() must not be called on an empty list, hence the name "none" for the case without
        // arguments.
        SCOPED_TRACE(c.arguments.empty() ? std::string("none") : c.arguments.front());
        LauncherHarness run;
        run.Install(LauncherConfig(""));
        std::vector<std::string> navigations;
        // Copied while the launcher is up, since its web view cannot be asked after Start.
        run.WhileLauncherRuns([&] { navigations = run.LoginArea()->navigations; });
        run.Start(c.arguments);
        EXPECT_EQ(navigations, (std::vector<std::string>{"about:blank", c.opened}));
        EXPECT_FALSE(run.app->StartupFailed());
    }
}

// The uninstaller's call: the game's own entries go, found by their target
// whatever their names; another program's stay; no window opens.
TEST_F(LauncherAppTest, RemoveEntriesTakesAwayOnlyTheGamesOwn) {
    Install(LauncherConfig(""));
    const std::string desktop = fake.system.desktopFolder + "\\";
    const std::string ours = fake.system.modulePath;
    const std::string other = "C:\\Games\\Other\\Launcher.exe";
    // The fixed name belongs to another program here, and one of the game's own links has a name
    // the client would never choose; links must be judged by where they point.
    const std::map<std::string, std::string> shortcuts = {
        {desktop + "QuillonVelmora.lnk", other}, {desktop + "Demo.lnk", ours}, {desktop + "Renamed.lnk", ours}};
    for (const auto& [path, target] : shortcuts) {
        // The fake keeps the link file and its target separately, and both are needed for a link
        // that can be found and followed.
        fake.files.Put(path, "link");
        fake.system.shortcuts[path] = target;
    }
    // Start-with-system entries hold a command with the path in quotes, so the comparison with the
    // program's path has to allow for them.
    fake.system.autostart = {{"VEZIZ_MediaServer_Console", "\"" + other + "\""}, {"Demo", "\"" + ours + "\""}};
    fake.system.iconFolder = "C:\\Settings";
    fake.files.Put("C:\\Settings\\Demo.png", "png");
    fake.files.Put("C:\\Settings\\QuillonVelmora.png", "png");

    EXPECT_FALSE(Start({"--remove-entries"}));
    EXPECT_TRUE(fake.files.Exists(desktop + "QuillonVelmora.lnk"));
    EXPECT_FALSE(fake.files.Exists(desktop + "Demo.lnk"));
    EXPECT_FALSE(fake.files.Exists(desktop + "Renamed.lnk"));
    // The icon goes with the name: Demo is the game's own, while the other name is held by another
    // program and keeps its picture.
    EXPECT_FALSE(fake.files.Exists("C:\\Settings\\Demo.png"));
    EXPECT_TRUE(fake.files.Exists("C:\\Settings\\QuillonVelmora.png"));
    EXPECT_EQ(fake.system.autostart, (std::map<std::string, std::string>{{"VEZIZ_MediaServer_Console", "\"" + other + "\""}}));
    EXPECT_TRUE(fake.system.createdShortcuts.empty());
    EXPECT_TRUE(fake.ui.modalRuns.empty());
    EXPECT_FALSE(app->StartupFailed());
}

TEST(VersionTextTest, NamesTheClientAndTheSkinVersions) {
    TempDir dir;
    struct Case { const char* what; std::string program; const char* skinLine; };
    // A skin without a version is "unnumbered"; no package, a damaged one and a missing file all
    // read as "none" instead of failing. In the damaged case the escape \x04 ends at the "g",
    // which is no hex digit; a text starting with a to f would be swallowed by it.
    const Case cases[] = {
        {"skinned", dir.Write("a", MakeElf64(0x200) + MakeZip({{"config/cg.txt", LauncherConfig("version=2.5")}})),
         "skin 2.5\n"},
        {"skin without a version", dir.Write("b", MakeElf64(0x200) + MakeZip({{"config/cg.txt", LauncherConfig("")}})),
         "skin unnumbered\n"},
        {"bare client", dir.Write("c", MakeElf64(0x200)), "skin none\n"},
        {"damaged package", dir.Write("d", MakeElf64(0x200) + "PK\x03\x04garbage"), "skin none\n"},
        {"missing file", dir.Path() + "/missing", "skin none\n"},
    };
    for (const Case& c : cases) {
        const std::string text = VersionText(c.program);
        // rfind with position 0 tests for a prefix without searching the rest of the text.
        EXPECT_EQ(text.rfind("client ", 0), 0u) << c.what;
        const std::size_t lineEnd = text.find('\n');
        ASSERT_NE(lineEnd, std::string::npos) << c.what;
        // "client " has 7 characters, so a line break at index 7 would mean that the version is
        // empty.
        EXPECT_GT(lineEnd, std::string("client ").size()) << c.what;
        EXPECT_EQ(text.substr(lineEnd + 1), c.skinLine) << c.what;
    }
    // The option may stand anywhere among the arguments but must match as a whole.
    EXPECT_TRUE(AsksForVersion({"--version"}));
    EXPECT_TRUE(AsksForVersion({"http://x/", "--version"}));
    EXPECT_FALSE(AsksForVersion({"--versions"}));
    EXPECT_FALSE(AsksForVersion({}));
}

}  // namespace
