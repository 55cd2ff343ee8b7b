// window.external of the game and GM chat pages: its names and what each call
// does to the game window.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "game/GameDialogCallback.h"
#include "base/Log.h"
#include "game/GameWindowFixture.h"
#include "game/GmChatWnd.h"

namespace {

using namespace gamefixture;
using platform::ScriptValue;
using Args = std::vector<ScriptValue>;

ScriptValue Str(const std::u16string& text) { return ScriptValue::String(text); }
// Sets the type tag directly, which gives values that ScriptValue::Number does not: the typing
// cases expect Int 2 to count as 2 but Number(2) as 0.
ScriptValue Typed(ScriptValue::Type type, std::int64_t value) {
    ScriptValue v;
    v.type = type;
    v.integer = value;
    return v;
}

// Kept apart from the gtest base class so that a loop can create one as a local object and give
// every case its own game window.
class CallbackHarness : public GameWindowFixture {
public:
    // The page calls window.external.JsCallClient with these arguments.
    void Call(CGameDialog& d, const std::u16string& name, const Args& arguments) {
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(d.Callback()->HasName(name));
        // Goes straight to the callback, past the fake browser, and names the start page as caller
        // so that the origin check lets it through.
        d.Callback()->Invoke(platform::ScriptCaller{true, kStartUrl, false}, name, arguments);
    }
};

class GameCallbackTest : public ::testing::Test, public CallbackHarness {};

TEST_F(GameCallbackTest, KnowsExactlyFourNames) {
    ASSERT_TRUE(Install());
    GameDialogCallback callback(Make());
    for (const char16_t* name : {u"JsCallClient", u"getGsName", u"getNewMsg", u"Ri360Ziva"}) {
        EXPECT_TRUE(callback.HasName(name));
    }
    // Matching is exact: other letter case, a trailing blank, an extra letter and the empty name
    // each make a name unknown.
    for (const char16_t* name : {u"jscallclient", u"GetGsName", u"getNewMsg ", u"", u"Ri360ZivaX", u"close"}) {
        EXPECT_FALSE(callback.HasName(name));
    }
    // The ids matter because InvokeId takes them directly; the test without a game window relies
    // on 100 to 103.
    EXPECT_EQ(callback.GetIdOfName(u"JsCallClient"), 100);
    EXPECT_EQ(callback.GetIdOfName(u"Ri360Ziva"), 103);
    // The base object knows none.
    ClientCall base;
    EXPECT_FALSE(base.HasName(u"JsCallClient"));
}

// The type is decisive before the value is. Int and UInt count as they are, a string is read from
// its leading blanks and sign up to the first character that is no ASCII digit, and the rest gives
// 0. So "4abc" is 4, while a script's plain number 2 is 0 and triggers no command.
TEST_F(GameCallbackTest, CommandNumberTyping) {
    struct Case { const char* what; ScriptValue value; int expected; };
    const Case cases[] = {
        {"VT_INT", Typed(ScriptValue::Type::Int, 2), 2},
        {"VT_UINT", Typed(ScriptValue::Type::UInt, 6), 6},
        {"script number (I4)", ScriptValue::Number(2), 0},
        {"script real (R8)", ScriptValue::Real(2.0), 0},
        {"bool", Typed(ScriptValue::Type::Bool, 1), 0},
        {"empty", ScriptValue{}, 0},
        {"string", Str(u"2"), 2},
        {"blanks and sign", Str(u"  +6"), 6},
        {"digits then text", Str(u"4abc"), 4},
        {"no digits", Str(u"abc"), 0},
        {"wide digits are not digits", Str(u"\uFF11"), 0},
        {"twelve", Str(u"12"), 12},
    };
    for (const Case& c : cases) EXPECT_EQ(GameDialogCallback::CommandNumber(c.value), c.expected) << c.what;
}

TEST_F(GameCallbackTest, ScriptCommands) {
    // The defaults describe a window that the call left alone, so a case with an empty Expect says
    // that nothing may change.
    struct Expect {
        bool ended = false;
        bool relaunched = false;
        std::string title = "Demo12服";
        std::string feedback = "http://127.0.0.1:18765/feedback";
    };
    struct Case { const char* what; Args arguments; Expect expect; };
    const std::u16string long255(255, u'x');
    const std::u16string long256(256, u'x');
    const Case cases[] = {
        {"no arguments", {}, {}},
        {"string 1 closes without asking", {Str(u"1")}, {true, false}},
        {"VT_UINT 1 closes", {Typed(ScriptValue::Type::UInt, 1)}, {true, false}},
        {"script number 2 does nothing", {ScriptValue::Number(2)}, {}},
        {"string 2 restarts", {Str(u"2")}, {true, true}},
        {"VT_INT 2 restarts", {Typed(ScriptValue::Type::Int, 2)}, {true, true}},
        {"3 and 5 change nothing", {Str(u"3"), Str(u"x")}, {}},
        {"5", {Str(u"5"), Str(u"x")}, {}},
        {"12 is not 1", {Str(u"12")}, {}},
        {"title from the second argument", {Str(u"6"), Str(u"S1")}, {false, false, "Demo-S1"}},
        {"title with a third argument", {Str(u"6"), Str(u"S1"), ScriptValue::Number(7)}, {false, false, "Demo-S1"}},
        {"title without data", {Str(u"6")}, {}},
        {"title from a number", {Str(u"6"), ScriptValue::Number(5)}, {}},
        {"title of 255 bytes", {Str(u"6"), Str(long255)}, {false, false, ("Demo-" + std::string(255, 'x')).substr(0, 255)}},
        {"title data of 256 bytes", {Str(u"6"), Str(long256)}, {}},
        {"address with semicolons", {Str(u"4"), Str(u"http://127.0.0.1/fb?a=1;b=2")},
         {false, false, "Demo12服", "http://127.0.0.1/fb?a=1&b=2"}},
        {"address with a third argument", {Str(u"4"), Str(u"HTTPS://127.0.0.1/fb"), Str(u"x")},
         {false, false, "Demo12服", "HTTPS://127.0.0.1/fb"}},
        {"script address refused", {Str(u"4"), Str(u"javascript:alert(1)")}, {}},
        {"file address refused", {Str(u"4"), Str(u"file:///C:/Windows/notepad.exe")}, {}},
        {"address without data", {Str(u"4")}, {}},
        {"address of 256 bytes", {Str(u"4"), Str(u"http://" + std::u16string(249, u'a'))}, {}},
    };
    for (const Case& c : cases) {
        // A fresh window for each case: commands 1 and 2 end the dialog, and a changed title or
        // address would carry over into the next case.
        CallbackHarness t;
        t.Start([&](CGameDialog& d) {
            const platform::DocumentId page = t.Browser()->LoadPage(kStartUrl);
            // Takes the whole way through the browser, so it also proves that the dialog installed
            // its handler for the loaded page. True is expected even where the command does
            // nothing, since only the name decides that.
            EXPECT_TRUE(t.Browser()->CallExternal(page, u"JsCallClient", c.arguments)) << c.what;
            // Title and address are read while the window still exists; the end of the dialog and
            // the new process are counted after Start has returned.
            EXPECT_EQ(std::string(d.GetTitleText()), c.expect.title) << c.what;
            EXPECT_EQ(d.FindButtonByType(ButtonType::Feedback)->GetLinkUrl(), c.expect.feedback) << c.what;
        });
        // A restart shows in both counts: the dialog ends once and one process is started. A plain
        // close has only the first.
        EXPECT_EQ(t.fake.ui.endedModals.size(), c.expect.ended ? 1u : 0u) << c.what;
        EXPECT_EQ(t.fake.system.processes.size(), c.expect.relaunched ? 1u : 0u) << c.what;
        // Closing from the page must not bring up a question, and a refused address must not bring
        // up an error.
        EXPECT_TRUE(t.fake.ui.messageBoxes.empty()) << c.what;
    }
}

// Who may drive the client: the game's own documents and the GM chat page, or
// anyone when the skin asks for it. A refused call does nothing, silently.
TEST(GameCallbackCallers, OnlyTheGamesDocumentsDriveTheClient) {
    constexpr const char* kChatPage = "http://127.0.0.1:18765/gm/chat?room=7";
    // Says which browser the caller lives in and how its document came about. ChatLanding is the
    // document that the chat's first load ends on; ChatLater is one loaded after the chat page was
    // already there.
    enum class Where { GamePage, GameFrame, GameSandboxedFrame, Unnamed, ChatPage, ChatFrame, ChatLanding, ChatLater };
    struct Case {
        const char* what;
        Where where;
        const char* url;
        // The expected result under the normal origin check; with externalAnyOrigin set in the
        // skin, every row acts.
        bool acts;
    };
    const Case cases[] = {
        {"game page", Where::GamePage, kStartUrl, true},
        {"game-domain frame", Where::GameFrame, "http://res.velmoraquillon.com/frame.html", true},
        {"cross-origin frame (advertisement)", Where::GameFrame, "http://ads.example.org/banner.html", false},
        {"sandboxed frame with an opaque origin", Where::GameSandboxedFrame, "http://s12.game.velmoraquillon.com/ad",
         false},
        {"top-level page on another host", Where::GamePage, "http://elsewhere.example/?x=.velmoraquillon.com", false},
        {"user name trick", Where::GamePage, "http://velmoraquillon.com@evil.example/", false},
        {"the local retry page of a game page that failed", Where::GamePage, "about:blank", false},
        {"GM chat page", Where::ChatPage, kChatPage, true},
        {"GM chat page's origin, another path", Where::ChatPage, "http://127.0.0.1:18765/gm/other", true},
        {"frame of another origin in the chat page", Where::ChatFrame, "http://ads.example.org/banner.html", false},
        {"the chat page's address in the game window", Where::GamePage, kChatPage, false},
        {"a document the engine cannot name", Where::Unnamed, kStartUrl, false},
        // The service's address redirected (http to https, another host): the
        // document the chat's load ended on is the chat page.
        {"where the chat page's load ended", Where::ChatLanding, "https://chat.example.net/gm", true},
        {"a page the chat page goes to later", Where::ChatLater, "https://chat.example.net/gm", false},
    };
    for (const bool anyOrigin : {false, true}) {
        for (const Case& c : cases) {
            GameWindowFixture f;
            // The service's answer supplies the chat page's address. It has to be in place before
            // Start, because AnswerRequests hands it out inside.
            f.fake.http.answers[ServiceAddress(PlatformService::kGmChatAddress, "s12")].body =
                std::string("{\"data\":{\"gsurl\":\"") + kChatPage + "\"}}";
            GameSkin skin;
            if (anyOrigin) skin.globals = "externalAnyOrigin=1\r\n";
            int refusals = 0;
            f.Start([&](CGameDialog& d) {
                f.AnswerRequests();
                ASSERT_NE(d.GmChat(), nullptr);
                // The game page and the chat page have separate callback objects. Both report to
                // one counter, so a refusal is noticed whichever of them makes it.
                for (ClientCall* callback : {static_cast<ClientCall*>(d.Callback()),
                                             dynamic_cast<ClientCall*>(d.GmChat()->GetCallback())}) {
                    ASSERT_NE(callback, nullptr);
                    callback->SetRefusalLog([&](const platform::ScriptCaller&, const std::u16string&) { ++refusals; });
                }
                fake::FakeWebView* browser = f.Browser();
                const bool inChat = c.where == Where::ChatPage || c.where == Where::ChatFrame ||
                                    c.where == Where::ChatLanding || c.where == Where::ChatLater;
                platform::DocumentId landed = platform::kNoDocument;
                if (inChat) {
                    for (fake::FakeWindowState* w : f.fake.ui.windows) {
                        // The list holds the windows of the whole program; the chat's browser is
                        // the web view whose parent is the chat window.
                        if (w->kind == fake::WindowKind::WebView && w->parent == d.GmChat()->GetWindow()) {
                            browser = dynamic_cast<fake::FakeWebView*>(w);
                        }
                    }
                    // Only ChatLanding starts on its own address, as after a redirect. The other
                    // chat cases load the real chat page first, so that what follows is judged
                    // against it.
                    landed = browser->LoadPage(c.where == Where::ChatLanding ? c.url : kChatPage);
                } else if (c.where != Where::GamePage) {
                    // A frame needs a page around it, so the start page is loaded first. GamePage
                    // cases are left out because they load their own address below.
                    browser->LoadPage(kStartUrl);
                }
                platform::DocumentId document = platform::kNoDocument;
                // ChatLanding keeps the id of the first load. Loading the address again would turn
                // it into the ChatLater case, which is refused.
                switch (c.where) {
                    case Where::GamePage:
                    case Where::ChatPage:
                    case Where::ChatLater: document = browser->LoadPage(c.url); break;
                    case Where::GameFrame:
                    case Where::ChatFrame: document = browser->LoadFrame(c.url); break;
                    case Where::GameSandboxedFrame: document = browser->LoadSandboxedFrame(c.url); break;
                    case Where::ChatLanding: document = landed; break;
                    case Where::Unnamed: break;
                }
                // The names stay callable either way: a refusal is silent.
                if (c.where == Where::Unnamed) {
                    // The fake browser knows the address of every document it loads, so a nameless
                    // caller has to be passed to the callback directly.
                    d.Callback()->Invoke(platform::ScriptCaller{}, u"JsCallClient", {Str(u"6"), Str(u"X")});
                } else {
                    EXPECT_TRUE(browser->CallExternal(document, u"JsCallClient", {Str(u"6"), Str(u"X")})) << c.what;
                }
                const bool acts = c.acts || anyOrigin;
                // Command 6 with "X" is harmless and easy to see: the title becomes "Demo-X" if
                // the call was let through and stays as it was if not.
                EXPECT_EQ(std::string(d.GetTitleText()) == "Demo-X", acts) << c.what << (anyOrigin ? " (any origin)" : "");
                // One refused call must be reported exactly once, and an accepted one not at all.
                EXPECT_EQ(refusals, acts ? 0 : 1) << c.what;
            }, skin);
        }
    }
}

// An advertisement frame calling window.external in a loop wrote 2 KiB a call
// and pushed the start-up lines out of both log files within a second: the
// first refusal per document is logged, then only counts.
TEST(GameCallbackCallers, RefusalsInALoopLeaveTheRestOfTheLog) {
    TempDir dir;
    const std::string path = dir.Path() + "/client.log";
    ASSERT_TRUE(Log::Process().Open(path, 64 * 1024));
    // Written before the flood, this is the line that must still be found at the end.
    LogLine("start", "client starts");
    GameWindowFixture f;
    f.Start([&](CGameDialog&) {
        fake::FakeWebView* browser = f.Browser();
        browser->LoadPage(kStartUrl);
        // The query makes the address more than 1500 characters long. The lines expected below end
        // at banner.html, so the log has to drop it.
        const platform::DocumentId ad = browser->LoadFrame("http://ads.example.org/banner.html?" + std::string(1500, 'q'));
        // Asks for command 1, which would close the game if even one of the calls got through.
        for (int i = 0; i < 100000; ++i) browser->CallExternal(ad, u"JsCallClient", {Str(u"1")});
        // Many frames of many hosts: each is named once, then they share a count.
        for (int i = 0; i < 200; ++i) {
            const platform::DocumentId frame = browser->LoadFrame("http://ad" + std::to_string(i) + ".example.org/");
            browser->CallExternal(frame, u"getNewMsg", {});
            // The second call from the same frame must not be written out like the first.
            browser->CallExternal(frame, u"getNewMsg", {});
        }
    });
    EXPECT_TRUE(f.fake.ui.endedModals.empty());  // no refused "1" closed the game
    // Closed before it is read back, so that the file is complete.
    Log::Process().Close();
    std::ifstream in(path);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("[start] client starts"), std::string::npos);
    // A second file would mean that the log had outgrown the first one and moved the start line
    // out of it.
    EXPECT_FALSE(std::ifstream(path + ".1").good());
    // The line break in the searched text proves that nothing follows the page's path.
    EXPECT_NE(log.find("refused window.external.JsCallClient from http://ads.example.org/banner.html\n"),
              std::string::npos);
    // The total includes the first refusal, which also has a line of its own.
    EXPECT_NE(log.find("100000 calls to window.external.JsCallClient refused from http://ads.example.org/banner.html so far"),
              std::string::npos);
    // Leaves room for one line per frame but not for one per call: such a line has over 60
    // characters, so the 400 frame calls alone would take more than 24,000 bytes.
    EXPECT_LT(log.size(), 16u * 1024) << log;
}

TEST_F(GameCallbackTest, TitleChangeRepaintsAndWithoutAFeedbackButtonAddressesAreIgnored) {
    GameSkin skin;
    // The skin has a single button of another type, which leaves the window without a Feedback
    // button.
    skin.buttons = {"type=5\r\nx=-28\r\ny=4\r\nimage=9\r\n"};
    Start([&](CGameDialog& d) {
        // Starting up has already caused repaints, so the counts are compared with their values
        // just before the call.
        const int windowPaints = Window()->invalidations;
        const int browserPaints = Browser()->invalidations;
        Call(d, u"JsCallClient", {Str(u"6"), Str(u"S2")});
        // Both are needed: the window and the browser inside it are invalidated separately.
        EXPECT_GT(Window()->invalidations, windowPaints);
        EXPECT_GT(Browser()->invalidations, browserPaints);
        // The address is one that would be accepted; with no button to take it, the call must
        // simply pass without effect.
        Call(d, u"JsCallClient", {Str(u"4"), Str(u"http://127.0.0.1/fb")});
        EXPECT_EQ(d.FindButtonByType(ButtonType::Feedback), nullptr);
    }, skin);
}

// A page's call that comes after the game window has gone (or before it is
// made) has nothing to act on.
TEST_F(GameCallbackTest, WithoutAGameWindowCallsDoNothing) {
    // Runs the window through its whole life with nothing done in it. The dialog object and its
    // callback remain and are used below without a window.
    Start([&](CGameDialog&) {});
    CGameDialog& d = *dialog;
    ASSERT_EQ(d.GetWindow(), nullptr);
    GameDialogCallback& callback = *d.Callback();
    // The results differ by id: 100 and 104, which lies past the four known ids, give true, while
    // 101 to 103 give false.
    EXPECT_TRUE(callback.InvokeId(100, {Str(u"1")}));
    EXPECT_FALSE(callback.InvokeId(101, {Str(u"GM")}));
    EXPECT_FALSE(callback.InvokeId(102, {}));
    EXPECT_FALSE(callback.InvokeId(103, {}));
    EXPECT_TRUE(callback.InvokeId(104, {}));
    // The start page is accepted while the window exists; without one even this caller is turned
    // down.
    EXPECT_FALSE(callback.AcceptsCaller(platform::ScriptCaller{true, kStartUrl, false}));
    EXPECT_TRUE(d.IsGmChatHidden());
    EXPECT_EQ(d.GmFlashTimer(), 0);
    EXPECT_TRUE(fake.ui.endedModals.empty());
}

// The picture (40 wide) holds its title "GM" (2 x 12) and a 16-pixel icon part
// that stays whatever the name.
TEST_F(GameCallbackTest, GmNameShowsTheButtonSizedToTheNameKeepingItsRightEdge) {
    Start([&](CGameDialog& d) {
        fake::FakeCustomView* button = Button(ButtonType::GmChat);
        button->maxCharWidth = 12;
        // The button starts 300 left of the 1920 wide screen's right end, at 1620. With the skin's
        // width of 40 its right edge is at 1660, and that value must hold for every name.
        const int rightEdge = 1920 - 300 + kGmWidth;
        // Where the button stands with a width: its right edge where the skin put it.
        const auto placed = [rightEdge](int width) {
            return platform::Rect::FromSize(rightEdge - width, 4, width, kButtonHeight);
        };

        // Four units of 12 make 48, and the icon part adds 16. The button becomes 64 wide and its
        // left edge moves from 1620 to 1596.
        Call(d, u"getGsName", {Str(u"GM\u5C0F\u660E")});  // four UTF-16 units
        EXPECT_FALSE(d.IsGmChatHidden());
        // The same name in UTF-8 takes 8 bytes. Measured in bytes the text would be 96 wide
        // instead of 48, so the width has to come from the UTF-16 units.
        const std::string oem = "GM\xE5\xB0\x8F\xE6\x98\x8E";
        EXPECT_EQ(d.GmChat()->GetWindow()->GetText(), oem);
        EXPECT_EQ(button->text, oem);
        EXPECT_TRUE(button->visible);
        EXPECT_EQ(button->rect, placed(16 + 48));

        // Named again: the right edge stays, also through a new layout.
        Call(d, u"getGsName", {Str(u"Zo")});
        // Two units make 24 and the icon part 16, which brings the button back to 40.
        EXPECT_EQ(button->rect, placed(16 + 24));
        // Going to normal size and back forces a new layout, which must use the width of the name
        // and the same right edge.
        d.RestoreNormalSize();
        d.MaximizeToWorkArea();
        EXPECT_EQ(button->rect, placed(16 + 24));
        // The skin's record is what the skin says, whatever the page named.
        EXPECT_EQ(d.RecordOf(*d.FindButtonByType(ButtonType::GmChat))->width, kGmWidth);

        // Not a string, or too long: the name stays.
        Call(d, u"getGsName", {ScriptValue::Number(3)});
        Call(d, u"getGsName", {});
        Call(d, u"getGsName", {Str(std::u16string(256, u'n'))});
        EXPECT_EQ(button->text, "Zo");
        EXPECT_EQ(button->rect, placed(16 + 24));
    });
}

// A call that names nobody usable still tells the window the page knows a GM.
TEST_F(GameCallbackTest, GmCallsWithoutAUsableNameOnlyClearTheFlag) {
    const std::vector<std::vector<ScriptValue>> calls = {
        {ScriptValue::Number(3)}, {}, {Str(std::u16string(256, u'n'))}};
    // Each case needs its own window, because the first call clears the flag and a second one
    // could no longer show its effect.
    for (const auto& arguments : calls) {
        CallbackHarness t;
        t.Start([&](CGameDialog& d) {
            // Makes sure that the flag is still set, so that its change below comes from this
            // call.
            ASSERT_TRUE(d.IsGmChatHidden());
            t.Call(d, u"getGsName", arguments);
            EXPECT_FALSE(d.IsGmChatHidden());
            // The button keeps the title from the skin.
            EXPECT_EQ(t.Button(ButtonType::GmChat)->text, "GM");
        });
    }
}

// The close button takes the GM chat window away first; a player who cancels
// the question plays on without it.
TEST_F(GameCallbackTest, GmNameWithoutTheGmChatWindowOnlyClearsTheFlag) {
    // Queued before Start, because the click on the close button asks its question at once and
    // needs the answer waiting.
    fake.ui.answers.push_back(platform::MessageBoxAnswer::Cancel);
    Start([&](CGameDialog& d) {
        Button(ButtonType::Close)->Click();
        // The chat window is gone before the question appears, and Cancel does not bring it back.
        // This is how a running game comes to have no chat window.
        ASSERT_EQ(d.GmChat(), nullptr);
        Call(d, u"getGsName", {Str(u"GM")});
        EXPECT_FALSE(d.IsGmChatHidden());
        // The flag alone does not show the button: with no chat window to open, it stays hidden.
        EXPECT_FALSE(Button(ButtonType::GmChat)->visible);
        Call(d, u"getNewMsg", {});
        // A new message reaches the flash through the chat window, so without one no timer is
        // started.
        EXPECT_EQ(d.GmFlashTimer(), 0);
    });
}

TEST_F(GameCallbackTest, NewMessageStartsTheFlashThroughTheGmChatWindow) {
    Start([&](CGameDialog& d) {
        // The argument has no meaning for this call and must not stop it.
        Call(d, u"getNewMsg", {Str(u"ignored")});
        EXPECT_NE(d.GmFlashTimer(), 0);
        // The flash begins in its lit state, without waiting for the first timer tick.
        EXPECT_TRUE(d.IsGmFlashLit());
    });
    // The window's end stops the flash.
    EXPECT_TRUE(fake.ui.timers.empty());
}

TEST_F(GameCallbackTest, LayoutRefreshOnlyOnceARestoreRectangleExists) {
    Start([&](CGameDialog& d) {
        // Moved out of place by hand: only a new layout puts it back.
        platform::CustomView* view = d.FindButtonByType(ButtonType::Minimize)->GetWindow();
        const auto moveAway = [view] { view->SetRect(platform::Rect::FromSize(5, 5, 10, 10)); };
        moveAway();
        Call(d, u"Ri360Ziva", {});
        // No restore rectangle exists yet, so the call must leave the button where it was put by
        // hand.
        EXPECT_EQ(Button(ButtonType::Minimize)->rect.left, 5);
        // Leaving the maximized state and returning to it creates the restore rectangle. Both
        // steps may lay out the buttons themselves, so the button is moved away again before the
        // call.
        d.RestoreNormalSize();
        d.MaximizeToWorkArea();
        moveAway();
        Call(d, u"Ri360Ziva", {});
        // Back at the skin's place, 84 left of the 1920 edge, which is 1836. After the second move
        // only the page's call can have put it there.
        EXPECT_EQ(Button(ButtonType::Minimize)->rect.left, 1920 - 84);
    });
}

}  // namespace
