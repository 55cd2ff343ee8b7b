// The GM chat window: its geometry and painting, the signed request for the chat
// page, the page's document, the close button and the Enter flag.

#include "game/GmChatWnd.h"

#include <gtest/gtest.h>

#include <climits>

#include "fake/FakeCanvas.h"
#include "game/Ccommon.h"
#include "game/GameWindowFixture.h"
#include "support/HostileJson.h"

namespace {

using namespace gamefixture;
using platform::Rect;

constexpr const char* kChatPage = "http://127.0.0.1:18765/gm/chat?room=7";

// window.external as the chat page would reach it.
class RecordingExternal : public platform::ScriptExternal {
public:
    std::vector<std::u16string> Names() const override { return {u"getNewMsg"}; }
    bool HasName(const std::u16string& name) const override { return name == u"getNewMsg"; }
    void Invoke(const platform::ScriptCaller&, const std::u16string& name,
                const std::vector<platform::ScriptValue>&) override {
        calls.push_back(name);
    }
    std::vector<std::u16string> calls;
};

// The GM chat address request for the fixture's keys with the given skey.
std::string ChatAddress(const char* skey) { return ServiceAddress(PlatformService::kGmChatAddress, skey); }

// A GM chat window of a game window that is made but not run (skey "s1").
class GmChatHarness : public GameWindowFixture {
public:
    void AnswerChat(const std::string& body, int status = 200, const char* skey = "s1") {
        fake.http.answers[ChatAddress(skey)].status = status;
        fake.http.answers[ChatAddress(skey)].body = body;
    }

    // Installs the skin, makes the game window and the chat window in it; the
    // address request is answered unless told otherwise.
    CGmChatWnd& MakeChat(const GameSkin& skin = GameSkin(), bool answered = true) {
        EXPECT_TRUE(Install(skin));
        Make();
        auto external = std::make_unique<RecordingExternal>();
        m_external = external.get();
        SetGmChat(std::make_unique<CGmChatWnd>(*dialog, std::move(external)));
        EXPECT_TRUE(dialog->GmChat()->Create(fake.ui.workArea));
        if (answered) AnswerRequests();
        return *dialog->GmChat();
    }

    fake::FakeTopWindow* ChatWindow() const {
        return dynamic_cast<fake::FakeTopWindow*>(dialog->GmChat()->GetWindow());
    }
    template <class T>
    T* ChatChild(fake::WindowKind kind) const {
        for (fake::FakeWindowState* w : fake.ui.windows) {
            if (w->kind == kind && w->parent == dialog->GmChat()->GetWindow()) return dynamic_cast<T*>(w);
        }
        return nullptr;
    }
    fake::FakeWebView* ChatBrowser() const { return ChatChild<fake::FakeWebView>(fake::WindowKind::WebView); }
    fake::FakeCustomView* CloseButton() const { return ChatChild<fake::FakeCustomView>(fake::WindowKind::CustomView); }

    RecordingExternal* m_external = nullptr;
};

class GmChatTest : public ::testing::Test, public GmChatHarness {};

TEST_F(GmChatTest, IsAHiddenOpaquePopupCentredOnTheWorkArea) {
    AnswerChat(std::string("{\"data\":{\"gsurl\":\"") + kChatPage + "\"}}");
    MakeChat();
    fake::FakeTopWindow* window = ChatWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->kind, fake::WindowKind::Popup);
    EXPECT_EQ(window->owner, 0u);
    EXPECT_EQ(window->rect, Rect::FromSize((1920 - 438) / 2, (1040 - 413) / 2, 438, 413));
    EXPECT_FALSE(window->visible);
    EXPECT_EQ(window->opacity, 255);
    EXPECT_EQ(window->text, "");

    // [gamebutton1]: type 5 at x -28, y 4 with the 24 x 20 picture 9.
    fake::FakeCustomView* close = CloseButton();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->controlId, 185);
    EXPECT_EQ(close->rect, Rect::FromSize(434 - 28 - 2, 2 + 4, 24, 20));
    fake::FakeCanvas canvas;
    close->events->OnPaint(canvas);
    ASSERT_FALSE(canvas.pictures.empty());
    EXPECT_EQ(canvas.pictures.front()->At(0, 0), StylePixel(kButtonPicX, kButtonPicY));
    EXPECT_NE(canvas.operations.front().find("mode 0"), std::string::npos);

    fake::FakeWebView* browser = ChatBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->controlId, 170);
    EXPECT_EQ(browser->rect, (Rect{2, 28, 436, 411}));
    EXPECT_TRUE(browser->visible);

    // Every point of the window's own surface drags it.
    for (const platform::Point p : {platform::Point{741, 313}, platform::Point{1000, 320}, platform::Point{900, 700}}) {
        EXPECT_EQ(window->events->OnHitTest(p), platform::HitTest::kCaption);
    }
}

TEST_F(GmChatTest, PaintsTheBackgroundFrameAndName) {
    MakeChat();
    dialog->GmChat()->ShowGmName("GM Lin");
    EXPECT_EQ(ChatWindow()->text, "GM Lin");
    EXPECT_GT(ChatWindow()->invalidations, 0);

    fake::FakeCanvas canvas;
    ChatWindow()->events->OnPaint(canvas);
    const std::vector<std::string> expected = {
        "fill (0,0,438,413) " + std::to_string(0x000B0752),
        "fill (0,0,438,2) " + std::to_string(0x002F6F8B),
        "fill (436,0,438,413) " + std::to_string(0x002F6F8B),
        "fill (0,0,2,413) " + std::to_string(0x002F6F8B),
        "fill (0,411,438,413) " + std::to_string(0x002F6F8B),
        "text 'GM Lin' (10,10,436,28) 65535 32",  // titleColor of the skin
    };
    EXPECT_EQ(canvas.operations, expected);
}

TEST_F(GmChatTest, AllKeysEmptyAsksAtAnAddressWithoutService) {
    GameSkin skin;
    skin.globals = "urlplatform=\r\nplatform=\r\ngkey=\r\nskey=\r\nsign=\r\n";
    MakeChat(skin);
    ASSERT_FALSE(fake.http.requests.empty());
    EXPECT_EQ(fake.http.requests.back().url, "?platform=&gkey=&skey=&type=2&sign=" + Ccommon::Md5Hex("2#"));
    // No page, but the window is all there.
    ASSERT_NE(ChatBrowser(), nullptr);
    EXPECT_TRUE(ChatBrowser()->navigations.empty());
    EXPECT_NE(CloseButton(), nullptr);
    fake::FakeCanvas canvas;
    ChatWindow()->events->OnPaint(canvas);
    EXPECT_EQ(canvas.operations.size(), 6u);
}

TEST_F(GmChatTest, LoadsNothingUnlessTheAnswerNamesAWebPage) {
    struct Case {
        const char* what;
        int status;
        std::string body;
        bool statusFailure;
    };
    const Case cases[] = {
        {"gsurl a number", 200, "{\"data\":{\"gsurl\":7}}", false},
        {"data a string", 200, "{\"data\":\"http://127.0.0.1/chat\"}", false},
        {"no data", 200, "{\"gsurl\":\"http://127.0.0.1/chat\"}", false},
        {"root an array", 200, "[{\"data\":{\"gsurl\":\"http://127.0.0.1/chat\"}}]", false},
        {"not json", 200, "<html>busy</html>", false},
        {"empty gsurl", 200, "{\"data\":{\"gsurl\":\"\"}}", false},
        {"script address", 200, "{\"data\":{\"gsurl\":\"javascript:alert(1)\"}}", false},
        {"local file", 200, "{\"data\":{\"gsurl\":\"file:///etc/passwd\"}}", false},
        {"too long for its field", 200, "{\"data\":{\"gsurl\":\"http://h/" + std::string(250, 'a') + "\"}}", false},
        {"not found", 404, "{\"data\":{\"gsurl\":\"http://127.0.0.1/chat\"}}", true},
        {"server error", 500, "{}", true},
        {"1001 nested arrays", 200, NestedJson(1001), false},
        {"NUL in the address", 200, "{\"data\":{\"gsurl\":\"http://127.0.0.1/chat\\u0000x\"}}", false},
        {"deep value beside the address", 200,
         "{\"x\":" + NestedJson(1001, true) + ",\"data\":{\"gsurl\":\"http://127.0.0.1/chat\"}}", false},
    };
    for (const Case& c : cases) {
        GmChatHarness fixture;
        fixture.AnswerChat(c.body, c.status);
        CGmChatWnd& chat = fixture.MakeChat();
        ASSERT_NE(fixture.ChatBrowser(), nullptr) << c.what;
        EXPECT_TRUE(fixture.ChatBrowser()->navigations.empty()) << c.what;
        EXPECT_EQ(fixture.ChatBrowser()->uiHandlers.size(), 0u) << c.what;
        EXPECT_EQ(chat.GetAddressError(), c.statusFailure ? "获取GS聊天接口" : "") << c.what;
    }
}

TEST_F(GmChatTest, AGoodAnswerLoadsThePageWithTheChatObject) {
    // Comments are allowed; other members do not matter.
    AnswerChat(std::string("/* gs */ {\"errno\":5,\"data\":{\"gsurl\":\"") + kChatPage + "\",\"x\":1}}");
    MakeChat();
    fake::FakeWebView* browser = ChatBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->navigations, (std::vector<std::string>{"about:blank", kChatPage}));
    EXPECT_TRUE(browser->silent);

    const platform::DocumentId page = browser->LoadPage(kChatPage);
    EXPECT_TRUE(browser->CallExternal(page, u"getNewMsg", {}));
    EXPECT_EQ(m_external->calls, std::vector<std::u16string>{u"getNewMsg"});
    // The request is made once, at creation.
    EXPECT_EQ(fake.http.requests.size(), 1u);
}

TEST_F(GmChatTest, ServiceTextsAreConvertedFromUtf8) {
    // "聊天" as JSON escapes, in UTF-8 after parsing, then in the OEM code page
    // (the fake's is UTF-8).
    AnswerChat("{\"data\":{\"gsurl\":\"http://127.0.0.1/\\u804a\\u5929\"}}");
    MakeChat();
    EXPECT_EQ(ChatBrowser()->navigations.back(), "http://127.0.0.1/聊天");
}

TEST_F(GmChatTest, ACompletedDocumentIsAttachedAndShown) {
    AnswerChat(std::string("{\"data\":{\"gsurl\":\"") + kChatPage + "\"}}");
    CGmChatWnd& chat = MakeChat();
    fake::FakeWebView* browser = ChatBrowser();
    browser->visible = false;
    EXPECT_FALSE(chat.m_chatPage.GetScriptDispatch());

    browser->LoadPage(kChatPage);
    EXPECT_TRUE(browser->visible);
    EXPECT_TRUE(chat.m_chatPage.GetScriptDispatch());
}

TEST_F(GmChatTest, EnterInTheChatSetsTheFlagAndGoesOn) {
    CGmChatWnd& chat = MakeChat();
    EXPECT_FALSE(fake.ui.PressKey(ChatBrowser()->id, {platform::Key::kEscape}));
    EXPECT_FALSE(chat.m_enterPressed);
    EXPECT_FALSE(fake.ui.PressKey(ChatBrowser()->id, {platform::Key::kReturn}));
    EXPECT_TRUE(chat.m_enterPressed);
    // What the player types with Shift or Ctrl reaches the chat page too.
    for (const platform::KeyEvent key : {platform::KeyEvent{'A', false, true}, platform::KeyEvent{'V', true},
                                         platform::KeyEvent{0x09, false, true}}) {
        EXPECT_FALSE(fake.ui.PressKey(ChatBrowser()->id, key)) << key.key;
    }
}

TEST_F(GmChatTest, OnlyACloseButtonOfTypeFiveHidesTheWindow) {
    for (const int type : {5, 7}) {
        GmChatHarness fixture;
        GameSkin skin;
        skin.buttons.front() = "type=" + std::to_string(type) + "\r\nx=-28\r\ny=4\r\nimage=9\r\n";
        fixture.MakeChat(skin);
        fixture.ChatWindow()->Show(platform::ShowCommand::ShowNormal);
        ASSERT_NE(fixture.CloseButton(), nullptr);
        EXPECT_EQ(fixture.CloseButton()->controlId, 180 + type);
        fixture.CloseButton()->Click();
        EXPECT_EQ(fixture.ChatWindow()->visible, type != 5) << type;
        // Hidden, not gone: the page stays loaded.
        EXPECT_NE(fixture.dialog->GmChat(), nullptr);
    }
}

TEST_F(GmChatTest, WithoutItsPicturesTheWindowStaysEmpty) {
    // No style picture, or a [gamebutton1] that names no picture: no button, no
    // browser, no request; the window itself exists.
    for (const bool styleMissing : {true, false}) {
        GmChatHarness fixture;
        GameSkin skin;
        if (!styleMissing) skin.buttons.front() = "type=5\r\nx=-28\r\ny=4\r\nimage=0\r\n";
        ASSERT_TRUE(styleMissing ? fixture.Install(skin, {{"config/logo.png", LogoPng()}}) : fixture.Install(skin));
        fixture.Make();
        fixture.SetGmChat(std::make_unique<CGmChatWnd>(*fixture.dialog, nullptr));
        EXPECT_TRUE(fixture.dialog->GmChat()->Create(fixture.fake.ui.workArea));
        EXPECT_NE(fixture.ChatWindow(), nullptr);
        EXPECT_EQ(fixture.CloseButton(), nullptr);
        EXPECT_EQ(fixture.ChatBrowser(), nullptr);
        EXPECT_TRUE(fixture.fake.http.requests.empty());
        EXPECT_EQ(fixture.reporter.messages.size(), styleMissing ? 1u : 0u);
    }
}

// The game window makes its chat window at set-up, after the skey is known,
// and the chat page's calls reach it once its address has arrived.
// The chat window has no owner for keys to walk to: its function keys reach
// the game window as the game page's do.
TEST(GmChatInGameWindow, FunctionKeysInTheChatReachTheGameWindow) {
    GameWindowFixture f;
    GameSkin skin;
    skin.menus = {"type=1\r\nshortCut=12\r\n"};
    f.fake.ui.answers.push_back(platform::MessageBoxAnswer::Cancel);
    f.Start([&](CGameDialog& d) {
        fake::FakeWebView* chat = nullptr;
        for (fake::FakeWindowState* w : f.fake.ui.windows) {
            if (w->kind == fake::WindowKind::WebView && w->parent == d.GmChat()->GetWindow()) {
                chat = dynamic_cast<fake::FakeWebView*>(w);
            }
        }
        ASSERT_NE(chat, nullptr);
        EXPECT_TRUE(f.fake.ui.PressKey(chat->id, {platform::Key::kF1 + 11}));  // taken, never the page's
        ASSERT_EQ(f.fake.ui.messageBoxes.size(), 1u);
        EXPECT_EQ(f.fake.ui.messageBoxes[0].text, "Quit?");
        EXPECT_FALSE(f.fake.ui.PressKey(chat->id, {'A'}));  // typing goes on to the page
    }, skin);
}

TEST(GmChatInGameWindow, IsMadeAtSetUpAndAnswersTheChatPage) {
    GameWindowFixture f;
    f.fake.http.answers[ChatAddress("s12")].body = std::string("{\"data\":{\"gsurl\":\"") + kChatPage + "\"}}";
    f.Start([&](CGameDialog& d) {
        ASSERT_NE(d.GmChat(), nullptr);
        auto* window = dynamic_cast<fake::FakeTopWindow*>(d.GmChat()->GetWindow());
        EXPECT_FALSE(window->visible);
        fake::FakeWebView* browser = nullptr;
        for (fake::FakeWindowState* w : f.fake.ui.windows) {
            if (w->kind == fake::WindowKind::WebView && w->parent == window) browser = dynamic_cast<fake::FakeWebView*>(w);
        }
        ASSERT_NE(browser, nullptr);
        // The window runs before the address has come; the page loads when it does.
        EXPECT_TRUE(browser->navigations.empty());
        f.AnswerRequests();
        ASSERT_EQ(browser->navigations.size(), 2u);
        const platform::DocumentId page = browser->LoadPage(kChatPage);

        EXPECT_TRUE(browser->CallExternal(page, u"getGsName", {platform::ScriptValue::String(u"GM Lin")}));
        EXPECT_EQ(window->text, "GM Lin");
        EXPECT_FALSE(d.IsGmChatHidden());
        EXPECT_TRUE(browser->CallExternal(page, u"getNewMsg", {}));
        EXPECT_NE(d.GmFlashTimer(), 0);

        d.ShowGmChat();
        EXPECT_TRUE(window->visible);
        EXPECT_EQ(f.fake.ui.FocusedWindow(), browser->id);  // the player types at once
        for (fake::FakeWindowState* w : f.fake.ui.windows) {
            if (w->kind == fake::WindowKind::CustomView && w->parent == window) {
                dynamic_cast<fake::FakeCustomView*>(w)->Click();
            }
        }
        EXPECT_FALSE(window->visible);
    });
}

// The game window's close command deletes the chat window; an address that
// arrives after that loads nothing, and the user name still arrives.
TEST(GmChatInGameWindow, AnAddressArrivingAfterTheWindowWentIsDropped) {
    GameWindowFixture f;
    f.fake.http.answers[ChatAddress("s12")].body = std::string("{\"data\":{\"gsurl\":\"") + kChatPage + "\"}}";
    f.AnswerUserName(R"({"errno":"0","data":{"user_name":"Ann"}})");
    f.fake.ui.answers.push_back(platform::MessageBoxAnswer::Cancel);
    f.Start([&](CGameDialog& d) {
        ASSERT_NE(d.GmChat(), nullptr);
        f.Button(ButtonType::Close)->Click();
        ASSERT_EQ(d.GmChat(), nullptr);
        f.AnswerRequests();
        EXPECT_EQ(d.GmChat(), nullptr);
        EXPECT_STREQ(d.UserName(), "Ann");
        for (fake::FakeWindowState* w : f.fake.ui.windows) {
            if (auto* view = dynamic_cast<fake::FakeWebView*>(w)) {
                EXPECT_EQ(std::count(view->navigations.begin(), view->navigations.end(), kChatPage), 0);
            }
        }
    });
}

TEST_F(GmChatTest, ExtremeSkinNumbersStayInsideTheSheetAndTheIntRange) {
    GameSkin skin;
    skin.buttons[0] = "type=5\r\nx=2147483647\r\ny=2147483647\r\nimage=9\r\n";
    skin.tail = "[gamePic9]\r\nwidth=3000\r\nheight=3000\r\ninterval=2147483647\r\n";
    MakeChat(skin);
    ASSERT_NE(CloseButton(), nullptr);
    EXPECT_EQ(CloseButton()->rect.left, INT_MAX);
    EXPECT_EQ(CloseButton()->rect.top, INT_MAX);
    fake::FakeCanvas canvas;
    CloseButton()->events->OnPaint(canvas);
    ASSERT_FALSE(canvas.pictures.empty());
    // Never larger than the 256 x 256 style picture.
    EXPECT_EQ(canvas.pictures.front()->width, 256);
    EXPECT_EQ(canvas.pictures.front()->height, 256);
}

}  // namespace
