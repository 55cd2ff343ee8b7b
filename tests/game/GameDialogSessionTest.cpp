// The game window's set-up: the server from the start address, the user-name
// request, the browser, start with the system, what a loaded page does, and
// the typical road from the set-up to a confirmed close.

#include <gtest/gtest.h>

#include "browser/RetryPage.h"
#include "fake/FakeCanvas.h"
#include "game/Ccommon.h"
#include "game/GameWindowFixture.h"
#include "game/GmChatWnd.h"
#include "support/HostileJson.h"

namespace {

using namespace gamefixture;
using platform::Rect;

// Follows one window from its set-up to its end. Start installs a skin, makes the dialog for a
// start address and runs the lambda in the open window; where a test must prepare answers or other
// state in between, it calls Install, Make and RunWindow itself, in that order. HTTP answers are
// prepared beforehand but held back until AnswerRequests, so a test can look at the window before
// and after one arrives. Registry, autostart entries and processes live in the fake platform and
// can be read after the window has ended.
class GameSessionTest : public ::testing::Test, public GameWindowFixture {};

// Serves as the registry key and also as the name of the value inside it, hence the double index
// in the tests below.
const std::string kSettingsKey = "Software\\velmoraquillon";
const std::string kAutostart = "VEZIZ_MediaServer_Console";

TEST_F(GameSessionTest, ServerNumberComesFromTheSkeyParameter) {
    struct Case {
        const char* url;
        const char* skey;
        const char* server;
        const char* title;
    };
    // A value counts when an & follows it: skey=12& gives s12 and the number 12, while skey=12 at
    // the end of the address leaves the skin's s1. An empty value is still found, giving s and a
    // title with its last character but no number.
    const Case cases[] = {
        {"http://s12.game.velmoraquillon.com/play?skey=12&x=1", "s12", "12", "Demo12服"},
        {"http://s12.game.velmoraquillon.com/play?a=1&skey=12", "s1", "", "Demo"},
        {"http://game.velmoraquillon.com/play?skey=&a=b", "s", "", "Demo服"},
        {"http://game.velmoraquillon.com/play", "s1", "", "Demo"},
    };
    for (const Case& c : cases) {
        GameWindowFixture t;
        t.Start([&](CGameDialog& d) {
            t.AnswerRequests();
            EXPECT_STREQ(d.ServiceSettings().skey, c.skey) << c.url;
            EXPECT_STREQ(t.config->GetGlobals().skey, "s1") << c.url;  // the skin is left as it was
            EXPECT_STREQ(d.ServerNumber(), c.server) << c.url;
            EXPECT_STREQ(d.GetTitleText(), c.title) << c.url;
            // The title painted in the band carries the server; the window's own text does not.
            EXPECT_EQ(t.Window()->text, "Demo") << c.url;
        }, GameSkin(), c.url);
        ASSERT_FALSE(t.fake.http.requests.empty()) << c.url;
        // The address's skey has to reach the very first request, so it must be worked out before
        // the user name is asked for.
        EXPECT_EQ(t.fake.http.requests[0].url, UserNameAddress(c.skey)) << c.url;
    }
}

TEST_F(GameSessionTest, UserNameRequestIsSignedAndBounded) {
    GameSkin skin;
    // With nothing but the service's address set, platform, gkey and skey go out empty and the
    // signed text shrinks to 1#.
    skin.service = std::string("urlplatform=") + kUserNameService + "\r\n";
    Start([this](CGameDialog&) { AnswerRequests(); }, skin, "http://game.velmoraquillon.com/play");
    ASSERT_FALSE(fake.http.requests.empty());
    const platform::HttpRequest& request = fake.http.requests[0];
    EXPECT_EQ(request.url, std::string(kUserNameService) + "?platform=&gkey=&skey=&type=1&sign=" +
                               Ccommon::Md5Hex("1#"));
    // Both limits travel with the request, so a silent service cannot hold it open without end.
    EXPECT_EQ(request.connectTimeoutMs, PlatformService::kConnectTimeoutMs);
    EXPECT_EQ(request.totalTimeoutMs, PlatformService::kTotalTimeoutMs);

    // The skey of the address is signed as the service checks it: s12 and "1#".
    GameWindowFixture t;
    t.Start([&t](CGameDialog&) { t.AnswerRequests(); });
    ASSERT_FALSE(t.fake.http.requests.empty());
    // An MD5 sum is 32 hex digits and sign is the last parameter, so the last 32 characters are
    // the signature.
    EXPECT_EQ(t.fake.http.requests[0].url.substr(t.fake.http.requests[0].url.size() - 32),
              Ccommon::Md5Hex("demodemogames121#key"));
}

TEST_F(GameSessionTest, UserNameAnswers) {
    const std::string e = "\xC3\xA9";          // é: two bytes in the fake's OEM page
    const std::string han = "\xE5\x90\x8D";    // 名: three bytes
    const auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // The name goes in unescaped, so a case can pass a JSON escape or malformed UTF-8 through it.
    const auto answer = [](const std::string& name) {
        return R"({"errno":"0","data":{"user_name":")" + name + R"("}})";
    };
    struct Case {
        const char* what;
        int status;
        std::string body;
        std::string expected;
    };
    // errno has to be a string that reads as 0 from its start: 00 and 0abc pass, the number 0 does
    // not. The name has two limits, 254 units and 255 bytes: 255 letters fit the bytes but are one
    // unit too many, 85 three-byte characters make exactly 255 bytes and pass, 128 two-byte ones
    // make 256 and fail. Nesting of 60 beside the data is accepted and 65 refused. A refused
    // answer leaves the name empty.
    const Case cases[] = {
        {"string 0", 200, answer("abc"), "abc"},
        {"string 00 and comments", 200, R"(/* x */ {"errno":"00","data":{"user_name":"abc"}})", "abc"},
        {"string 0abc", 200, R"({"errno":"0abc","data":{"user_name":"abc"}})", "abc"},
        {"number 0", 200, R"({"errno":0,"data":{"user_name":"abc"}})", ""},
        {"string 1", 200, R"({"errno":"1","data":{"user_name":"abc"}})", ""},
        {"no errno", 200, R"({"data":{"user_name":"abc"}})", ""},
        {"no data", 200, R"({"errno":"0"})", ""},
        {"data not an object", 200, R"({"errno":"0","data":"abc"})", ""},
        {"name not a string", 200, R"({"errno":"0","data":{"user_name":12}})", ""},
        {"root an array", 200, R"(["errno","0"])", ""},
        {"malformed", 200, R"({"errno":"0","data":{)", ""},
        {"empty body", 200, "", ""},
        {"not found", 404, answer("abc"), ""},
        {"server error", 500, answer("abc"), ""},
        {"UTF-8 name", 200, answer(han + "abc"), han + "abc"},
        {"254 units", 200, answer(std::string(254, 'a')), std::string(254, 'a')},
        {"255 units", 200, answer(std::string(255, 'a')), ""},
        {"255 bytes", 200, answer(repeat(han, 85)), repeat(han, 85)},
        {"255 bytes of mixed width", 200, answer(repeat(e, 127) + "a"), repeat(e, 127) + "a"},
        {"256 bytes", 200, answer(repeat(e, 128)), ""},
        {"258 bytes", 200, answer(repeat(han, 86)), ""},
        {"malformed UTF-8 becomes a replacement", 200, answer("a\xFF" "b"), "a\xEF\xBF\xBD" "b"},
        // Hostile nesting is no answer, never the end of the client.
        {"1001 nested arrays", 200, NestedJson(1001), ""},
        {"NUL in the name", 200, answer("Ann\\u0000Bob"), ""},
        {"1001 nested objects", 200, NestedJson(1001, true), ""},
        {"100000 open brackets", 200, std::string(100000, '['), ""},
        {"deep value beside the name", 200,
         R"({"errno":"0","x":)" + NestedJson(65) + R"(,"data":{"user_name":"abc"}})", ""},
        {"nesting an answer may have", 200,
         R"({"errno":"0","x":)" + NestedJson(60) + R"(,"data":{"user_name":"abc"}})", "abc"},
    };
    for (const Case& c : cases) {
        GameWindowFixture t;
        ASSERT_TRUE(t.Install());
        // Prepared between Install and Make, ahead of the request that will receive it.
        t.AnswerUserName(c.body, c.status);
        t.Make();
        t.RunWindow([&](CGameDialog& d) {
            t.AnswerRequests();
            EXPECT_EQ(std::string(d.UserName()), c.expected) << c.what;
        });
        // The window opens whatever the service said.
        EXPECT_EQ(t.fake.ui.modalRuns.size(), 1u) << c.what;
    }
}

// The window runs before the service has answered; the name shows in the band
// when it arrives.
TEST_F(GameSessionTest, TheUserNameShowsWhenItArrives) {
    ASSERT_TRUE(Install());
    AnswerUserName(R"({"errno":"0","data":{"user_name":"Ann"}})");
    Make();
    RunWindow([&](CGameDialog& d) {
        // Paints on a new canvas at each call and looks for the exact operation, so it tells what
        // a repaint at that moment would show.
        const auto paintsName = [this] {
            fake::FakeCanvas canvas;
            Window()->events->OnPaint(canvas);
            const std::string name = "text 'Ann' (304,5,404,25) 65535 6";
            return std::find(canvas.operations.begin(), canvas.operations.end(), name) != canvas.operations.end();
        };
        EXPECT_TRUE(Window()->visible);
        // The page has already been sent to its address; loading does not wait for the name.
        EXPECT_EQ(Browser()->navigations.size(), 2u);
        EXPECT_STREQ(d.UserName(), "");
        EXPECT_FALSE(paintsName());
        // Storing the name is not enough: without a new invalidation the band would keep its old
        // picture on the screen.
        const int invalidations = Window()->invalidations;

        AnswerRequests();
        EXPECT_STREQ(d.UserName(), "Ann");
        EXPECT_GT(Window()->invalidations, invalidations);
        EXPECT_TRUE(paintsName());
    });
}

TEST_F(GameSessionTest, AUserNameForAWindowThatHasGoneIsDropped) {
    struct Case {
        const char* what;
        bool destroyDialog;
    };
    const Case cases[] = {
        {"window ended, dialog kept", false},
        {"dialog destroyed", true},
    };
    for (const Case& c : cases) {
        GameWindowFixture t;
        ASSERT_TRUE(t.Install());
        t.AnswerUserName(R"({"errno":"0","data":{"user_name":"Ann"}})");
        t.Make();
        // The window ends while the request is still open, so the answer comes too late for it.
        t.RunWindow([&](CGameDialog& d) { d.EndDialogOk(); });
        ASSERT_EQ(t.dialog->GetWindow(), nullptr) << c.what;
        // The harder case: the answer arrives when the object that asked is gone, and must not
        // reach it.
        if (c.destroyDialog) t.dialog.reset();
        t.AnswerRequests();
        // Neither the name nor the chat address is asked for any more.
        EXPECT_TRUE(t.fake.http.requests.empty()) << c.what;
        if (t.dialog) {
            EXPECT_STREQ(t.dialog->UserName(), "") << c.what;
        }
    }
}

TEST_F(GameSessionTest, BrowserStartsHiddenWithTheClientObject) {
    Start([&](CGameDialog& d) {
        fake::FakeWebView* browser = Browser();
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(browser->controlId, 170);
        // A blank page comes first, then the game's address; until a game page completes, redraw
        // stays off and the page's size stays 0.
        EXPECT_EQ(browser->navigations, (std::vector<std::string>{"about:blank", kStartUrl}));
        EXPECT_EQ(browser->pageWidth, 0);
        EXPECT_EQ(browser->pageHeight, 0);
        EXPECT_FALSE(browser->redraw);
        EXPECT_TRUE(browser->silent);

        // Pages reach the client's object, and nothing else of the window.
        const platform::DocumentId blank = browser->LoadPage("about:blank");
        EXPECT_FALSE(browser->redraw);
        EXPECT_EQ(browser->pageWidth, 0);
        EXPECT_TRUE(browser->CallExternal(blank, u"Ri360Ziva", {}));
        EXPECT_FALSE(browser->CallExternal(blank, u"ri360ziva", {}));

        // A game page shows the browser over the area of the window's mode:
        // maximised, the whole width under the top band.
        Button(ButtonType::Refresh)->enabled = false;
        browser->LoadPage(kStartUrl);
        EXPECT_TRUE(browser->redraw);
        EXPECT_EQ(browser->pageWidth, 1920);
        EXPECT_EQ(browser->pageHeight, 1040 - H(2));
        // Switched off by hand before the load, so this shows that the completed game page
        // switched it on.
        EXPECT_TRUE(Button(ButtonType::Refresh)->enabled);
        (void)d;
    });
}

// The platform is down: the retry page fills the page area, but is no game
// page; when the game page then loads, everything goes on as usual.
TEST_F(GameSessionTest, AFailedGamePageShowsTheRetryPageUntilTheGameLoads) {
    GameSkin skin;
    // 11198975 is 0xAAE1FF, with red in the lowest byte: red FF, green E1 and blue AA, which the
    // page's HTML writes as #FFE1AA.
    skin.globals = "titleColor=11198975\r\n";
    Start([&](CGameDialog& d) {
        fake::FakeWebView* browser = Browser();
        Button(ButtonType::Refresh)->enabled = false;
        platform::NavigateFailure failure;
        failure.kind = platform::NavigateFailure::Kind::NoConnection;
        browser->FireNavigateError(kStartUrl, failure);
        ASSERT_EQ(browser->htmlPages.size(), 1u);
        EXPECT_NE(browser->htmlPages[0].find("color:#FFE1AA"), std::string::npos);
        EXPECT_NE(browser->htmlPages[0].find("<title>Demo</title>"), std::string::npos);
        EXPECT_TRUE(browser->redraw);
        EXPECT_EQ(browser->pageWidth, 1920);
        EXPECT_EQ(browser->pageHeight, 1040 - H(2));
        // The retry page completes as about:blank; it brings Refresh back but offers no script
        // object, since page calls belong to a game page.
        browser->LoadPage("about:blank");
        EXPECT_TRUE(Button(ButtonType::Refresh)->enabled);  // a switch that failed has ended
        EXPECT_FALSE(d.Page().GetScriptDispatch());

        // The page's retry loads the game's address again, and the game comes.
        const std::size_t navigations = browser->navigations.size();
        // The retry address is caught before it is followed and the start address loaded in its
        // place: one navigation more, and that one to the game.
        EXPECT_TRUE(browser->FireBeforeNavigate(RetryPage::kRetryAddress));
        ASSERT_EQ(browser->navigations.size(), navigations + 1);
        EXPECT_EQ(browser->navigations.back(), kStartUrl);
        const platform::DocumentId game = browser->LoadPage(kStartUrl);
        // Defined on this document, so a successful call proves that the page has been attached.
        browser->DefineFunction(game, "isReady");
        EXPECT_TRUE(d.Page().CallScript("isReady", nullptr, nullptr));
        EXPECT_TRUE(Button(ButtonType::Refresh)->enabled);
    }, skin);
}

TEST_F(GameSessionTest, TheLastGameDocumentToCompleteTakesThePageCalls) {
    Start([&](CGameDialog& d) {
        fake::FakeWebView* browser = Browser();
        const platform::DocumentId top = browser->LoadPage(kStartUrl);
        const platform::DocumentId frame = browser->LoadFrame("http://res.velmoraquillon.com/frame.html");
        // The last to complete, but on a foreign host, so the frame before it keeps the page
        // calls.
        browser->LoadFrame("http://ads.example.org/banner.html");
        for (platform::DocumentId doc : {top, frame}) browser->DefineFunction(doc, "isReady");
        EXPECT_TRUE(d.Page().CallScript("isReady", nullptr, nullptr));
        ASSERT_EQ(browser->calls.size(), 1u);
        EXPECT_EQ(browser->calls[0].document, frame);
    });
}

// Only the host of a completed address decides whether it is the game's.
TEST_F(GameSessionTest, GameDomainIsMatchedOnTheHostOnly) {
    // The domain's text is in each address but not at the end of the host: it stands in the query,
    // in the user part before the @, and in front of a further domain.
    const char* strangers[] = {
        "http://elsewhere.example/?x=.velmoraquillon.com",
        "http://velmoraquillon.com@evil.example/play",
        "http://s1.velmoraquillon.com.evil.example/play",
    };
    for (const char* url : strangers) {
        GameWindowFixture t;
        t.Start([&](CGameDialog& d) {
            fake::FakeWebView* browser = t.Browser();
            const platform::DocumentId page = browser->LoadPage(url);
            browser->DefineFunction(page, "isReady");
            EXPECT_FALSE(browser->redraw) << url;
            EXPECT_EQ(browser->pageWidth, 0) << url;
            EXPECT_FALSE(d.Page().CallScript("isReady", nullptr, nullptr)) << url;
        });
    }
    Start([&](CGameDialog& d) {
        fake::FakeWebView* browser = Browser();
        // Host names ignore case, and a closing dot just marks a fully qualified name, so this one
        // matches.
        browser->DefineFunction(browser->LoadPage("http://S1.VelmoraQuillon.COM./play"), "isReady");
        EXPECT_TRUE(browser->redraw);
        EXPECT_TRUE(d.Page().CallScript("isReady", nullptr, nullptr));
    });
}

TEST_F(GameSessionTest, LocalNetworkPagesAttachTheTopDocument) {
    Start([&](CGameDialog& d) {
        fake::FakeWebView* browser = Browser();
        const platform::DocumentId top = browser->LoadPage("http://192.168.1.20/game");
        browser->DefineFunction(top, "isReady");
        EXPECT_TRUE(browser->redraw);
        // A local-network page is shown and attached, but not given the size that a page of the
        // game domain gets.
        EXPECT_EQ(browser->pageWidth, 0);
        EXPECT_TRUE(d.Page().CallScript("isReady", nullptr, nullptr));
    }, GameSkin(), "http://192.168.1.20/game?skey=3&a=1");
}

TEST_F(GameSessionTest, TheSkinMayNameItsOwnGameDomain) {
    GameSkin skin;
    // Takes the place of the built-in domain instead of adding to it, and brings a port, which
    // then has to match as well.
    skin.globals = "gameDomain=127.0.0.1:18765\r\n";
    Start([&](CGameDialog& d) {
        EXPECT_EQ(d.GetGameDomain(), "127.0.0.1:18765");
        Browser()->LoadPage("http://s1.velmoraquillon.com/play");
        EXPECT_FALSE(Browser()->redraw);
        Browser()->LoadPage("http://127.0.0.1:18766/game/play?skey=3&x=1");
        EXPECT_FALSE(Browser()->redraw);  // another port
        Browser()->LoadPage("http://127.0.0.1:18765/game/play?skey=3&x=1");
        EXPECT_TRUE(Browser()->redraw);
    }, skin);
    GameWindowFixture t;
    // The leading dot makes the built-in domain a suffix for the servers' host names.
    t.Start([&](CGameDialog& d) { EXPECT_EQ(d.GetGameDomain(), ".velmoraquillon.com"); });
}

TEST_F(GameSessionTest, MissingPicturesStopTheSetUpButTheWindowStillRuns) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, Bytes>> items;
        bool browser;
    };
    // The two cases stop the set-up at different points: without the style picture no browser is
    // made, without the logo the browser is already there.
    const Case cases[] = {
        {"no style picture", {{"config/logo.png", LogoPng()}}, false},
        {"no logo", {{"config/style.png", StylePng()}}, true},
    };
    for (const Case& c : cases) {
        GameWindowFixture t;
        ASSERT_TRUE(t.Install(GameSkin(), c.items)) << c.what;
        t.Make();
        t.RunWindow([&](CGameDialog& d) {
            EXPECT_EQ(t.reporter.messages, std::vector<std::string>{"读取图片失败"}) << c.what;
            EXPECT_EQ(d.GetBrowser() != nullptr, c.browser) << c.what;
            // Both cases leave the layout unready and the GM chat unmade, since those steps come
            // later in the set-up.
            EXPECT_FALSE(d.IsLayoutReady()) << c.what;
            EXPECT_EQ(d.GmChat(), nullptr) << c.what;
            EXPECT_TRUE(t.Window()->visible) << c.what;
            EXPECT_EQ(t.Window()->rect, Rect::FromSize(0, 0, 1920, 1040)) << c.what;
            // Nothing was applied to the start with the system.
            EXPECT_TRUE(t.fake.registry.keys.empty()) << c.what;
            // The player can still close it.
            t.Window()->Close();
        });
        EXPECT_EQ(t.fake.ui.endedModals.size(), 1u) << c.what;
    }
}

TEST_F(GameSessionTest, StartWithTheSystemFollowsTheStoredChoice) {
    struct Case {
        const char* what;
        std::function<void(fake::FakePlatform&)> stored;
        bool checked;
        bool autostart;  // whether the entry exists afterwards
        std::string value;
    };
    // Leaves an entry of this client behind along with the value, so that an off choice has
    // something to remove.
    const auto store = [](std::string value) {
        return [value](fake::FakePlatform& f) {
            f.registry.keys[kSettingsKey][kSettingsKey] = value;
            f.system.autostart[kAutostart] = "\"" + f.system.modulePath + "\"";
        };
    };
    // A first start creates the key with 1 and counts as on. A key that exists without the value
    // is no first start and counts as off. If the key cannot be made, the box stays clear yet the
    // entry is there afterwards. A value of 101 characters cannot be read, and both it and the
    // entry stay as they were.
    const Case cases[] = {
        {"first start", [](fake::FakePlatform&) {}, true, true, "1"},
        {"on", store("1"), true, true, "1"},
        {"off", store("0"), false, false, "0"},
        {"other text counts as off", store("yes"), false, false, "yes"},
        {"unreadable value changes nothing", store(std::string(101, '1')), false, true, std::string(101, '1')},
        {"key without the value", [](fake::FakePlatform& f) { f.registry.keys[kSettingsKey]; }, false, false, ""},
        {"key cannot be made", [](fake::FakePlatform& f) { f.registry.keysCreatable = false; }, false, true, ""},
    };
    for (const Case& c : cases) {
        GameWindowFixture t;
        ASSERT_TRUE(t.Install());  // the entries below name the installed client
        c.stored(t.fake);
        t.Start([&](CGameDialog&) { EXPECT_EQ(t.StartCheckBox()->checked, c.checked) << c.what; });
        EXPECT_EQ(t.fake.system.autostart.count(kAutostart), c.autostart ? 1u : 0u) << c.what;
        if (c.autostart && c.value != std::string(101, '1')) {
            EXPECT_EQ(t.fake.system.autostart[kAutostart], "\"" + t.fake.system.modulePath + "\"") << c.what;
        }
        const auto key = t.fake.registry.keys.find(kSettingsKey);
        // An absent key and an absent value both read as empty text, which is what the cases
        // without a stored value expect.
        const std::string stored =
            key == t.fake.registry.keys.end() || !key->second.count(kSettingsKey) ? "" : key->second[kSettingsKey];
        EXPECT_EQ(stored, c.value) << c.what;
    }
}

// A second game on the machine: the fixed entry starts the first one, which
// keeps it whatever this game's choice is.
TEST_F(GameSessionTest, StartWithTheSystemLeavesAnotherGamesEntryAlone) {
    const std::string other = "\"C:\\Games\\Other\\Launcher.exe\"";
    struct Case { const char* stored; bool titleEntry; };
    // A null choice is a first start, which counts as on. The entry under this game's title
    // follows the choice: kept on 1, removed on 0.
    const Case cases[] = {{"1", true}, {"0", false}, {nullptr, true}};
    for (const Case& c : cases) {
        GameWindowFixture t;
        ASSERT_TRUE(t.Install());
        if (c.stored) t.fake.registry.keys[kSettingsKey][kSettingsKey] = c.stored;
        t.fake.system.autostart[kAutostart] = other;
        // Present from the start, so the off case has to remove it rather than just not write it.
        t.fake.system.autostart["Demo"] = "\"" + t.fake.system.modulePath + "\"";
        t.Start([](CGameDialog&) {});
        EXPECT_EQ(t.fake.system.autostart[kAutostart], other) << (c.stored ? c.stored : "first start");
        EXPECT_EQ(t.fake.system.autostart.count("Demo"), c.titleEntry ? 1u : 0u) << (c.stored ? c.stored : "first start");
    }
    // The same without a title entry: here the first start has to create it, as the fixed name is
    // taken.
    GameWindowFixture fresh;
    fresh.fake.system.autostart[kAutostart] = other;
    fresh.Start([](CGameDialog&) {});
    EXPECT_EQ(fresh.fake.system.autostart["Demo"], "\"" + fresh.fake.system.modulePath + "\"");
}

TEST_F(GameSessionTest, TheCheckBoxRecordsTheChoiceForTheNextStart) {
    Start([&](CGameDialog&) {
        fake::FakeCheckBox* box = StartCheckBox();
        ASSERT_NE(box, nullptr);
        // Counted from the right edge of the maximised window: 1920 - 252 - 20 = 1648, and 4 + 3 =
        // 7 down.
        EXPECT_EQ(box->rect, Rect::FromSize(1920 - 252 - 20, 4 + 3, 14, 14));
        // A first start ticks the box, so this click clears it and the next one ticks it again.
        box->Click();
        EXPECT_EQ(fake.registry.keys[kSettingsKey][kSettingsKey], "0");
        // The system's entry waits for the next start.
        EXPECT_EQ(fake.system.autostart.count(kAutostart), 1u);
        box->Click();
        EXPECT_EQ(fake.registry.keys[kSettingsKey][kSettingsKey], "1");
    });

    // Without a type 18 record there is no box, and the stored choice still applies.
    GameWindowFixture t;
    GameSkin skin;
    skin.buttons = {"type=5\r\nx=-28\r\ny=4\r\nimage=9\r\n"};
    ASSERT_TRUE(t.Install(skin));
    t.fake.registry.keys[kSettingsKey][kSettingsKey] = "0";
    t.fake.system.autostart[kAutostart] = "\"" + t.fake.system.modulePath + "\"";
    t.Start([&](CGameDialog& d) {
        EXPECT_EQ(t.StartCheckBox(), nullptr);
        // The box's command can arrive although no box exists; it must leave the stored 0 alone.
        d.OnCommand(CGameDialog::kStartCheckBoxId);
    }, skin);
    EXPECT_EQ(t.fake.system.autostart.count(kAutostart), 0u);
    EXPECT_EQ(t.fake.registry.keys[kSettingsKey][kSettingsKey], "0");
}

TEST_F(GameSessionTest, TheGmChatWindowIsMadeHiddenAtTheEndOfTheSetUp) {
    Start([&](CGameDialog& d) {
        ASSERT_NE(d.GmChat(), nullptr);
        platform::TopWindow* chat = d.GmChat()->GetWindow();
        ASSERT_NE(chat, nullptr);
        EXPECT_FALSE(chat->IsVisible());
        EXPECT_TRUE(d.IsGmChatHidden());
    });
}

// The typical road: the window is set up on a game address, the game page
// loads, the player right-clicks the game, the page changes the title, and the
// player closes the window and confirms: a new instance starts.
TEST_F(GameSessionTest, TypicalRoadFromSetUpToAConfirmedClose) {
    ASSERT_TRUE(Install());
    AnswerUserName(R"({"errno":"0","data":{"user_name":"Ann"}})");
    Make();
    RunWindow([&](CGameDialog& d) {
        // Needed for the name in the band below; the title comes from the address and does not
        // wait.
        AnswerRequests();
        EXPECT_TRUE(Window()->visible);
        EXPECT_EQ(Window()->rect, Rect::FromSize(0, 0, 1920, 1040));
        fake::FakeCanvas canvas;
        Window()->events->OnPaint(canvas);
        EXPECT_NE(std::find(canvas.operations.begin(), canvas.operations.end(),
                            "text 'Demo12服' (10,5,210,25) 65535 4"),
                  canvas.operations.end());
        EXPECT_NE(std::find(canvas.operations.begin(), canvas.operations.end(), "text 'Ann' (304,5,404,25) 65535 6"),
                  canvas.operations.end());

        fake::FakeWebView* browser = Browser();
        const platform::DocumentId page = browser->LoadPage(kStartUrl);
        // The page needs both functions: the right click calls the first with its data and then
        // asks the second.
        browser->DefineFunction(page, "clientCallJs");
        browser->DefineFunction(page, "isReady");
        EXPECT_TRUE(browser->redraw);

        platform::MouseEvent right;
        right.action = platform::MouseAction::Down;
        right.button = platform::MouseButton::Right;
        // Page coordinates start under the top band: y = H(2) + 200 arrives as 200, while x stays
        // 100 because a maximised window has no left side.
        right.point = {100, H(2) + 200};
        EXPECT_TRUE(d.OnPreTranslateMouse(right));
        ASSERT_EQ(browser->calls.size(), 2u);
        EXPECT_EQ(browser->calls[0].arguments, (std::vector<std::string>{"2", "100", "200", "0"}));
        EXPECT_EQ(browser->calls[1].name, "isReady");

        EXPECT_TRUE(browser->CallExternal(page, u"JsCallClient",
                                          {platform::ScriptValue::String(u"6"), platform::ScriptValue::String(u"S1")}));
        // The page's name takes the place of the server number and its ending: Demo12服 becomes
        // Demo-S1.
        EXPECT_STREQ(d.GetTitleText(), "Demo-S1");

        // No answer is queued here, and the run goes on as a confirmed close: one question, one
        // new process.
        Button(ButtonType::Close)->Click();
        EXPECT_EQ(d.GmChat(), nullptr);
    });
    ASSERT_EQ(fake.ui.messageBoxes.size(), 1u);
    EXPECT_EQ(fake.ui.messageBoxes[0].caption, "Demo");
    ASSERT_EQ(fake.system.processes.size(), 1u);
    EXPECT_EQ(fake.system.processes[0].program, fake.system.modulePath);
    // The loop that was ended is the one that was run, with none left over.
    EXPECT_EQ(fake.ui.endedModals, fake.ui.modalRuns);
    // The window and everything it made are gone with the modal loop.
    EXPECT_EQ(dialog->GetWindow(), nullptr);
    EXPECT_TRUE(fake.ui.windows.empty());
    EXPECT_TRUE(fake.ui.hotKeys.empty());
}

}  // namespace
