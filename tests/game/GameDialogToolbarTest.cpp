// The game window's toolbar: buttons from the records, key bindings, the keys
// and mouse buttons the window takes first, the GM button's flash, and the
// cache cleaner and start-with-the-system services behind two buttons.

#include <gtest/gtest.h>

#include "fake/FakeCanvas.h"
#include "game/GameWindowFixture.h"
#include "game/GmChatWnd.h"
#include "game/ServerListDlg.h"

namespace {

using namespace gamefixture;
using platform::Rect;

// Kept free of ::testing::Test so that a test body can create extra instances as plain locals; the
// shortcut test does this to get a new window for each table row.
class ToolbarHarness : public GameWindowFixture {
public:
    // The first pixel of the image the button rests with, and its draw mode.
    std::pair<std::uint32_t, std::string> RestingImage(ButtonType type) {
        // Runs the button's paint handler on a new canvas, so what is read back comes from this
        // one paint and not from earlier drawing. A button that draws no picture gives {0, ""}.
        fake::FakeCanvas canvas;
        Button(type)->events->OnPaint(canvas);
        if (canvas.pictures.empty()) return {0, ""};
        const std::string& op = canvas.operations.front();
        // The draw mode is taken as the last six characters of the first recorded operation, which
        // is the length of "mode 0". An operation text shorter than that would make substr throw.
        return {canvas.pictures.front()->At(0, 0), op.substr(op.size() - 6)};
    }
    // The key is sent to the browser's window, where typing lands during play. The result is true
    // when the game window took the key and false when it is left to the page.
    bool Press(int key) { return fake.ui.PressKey(Browser()->id, {key}); }
    // Relies on the function key codes being consecutive: F(1) is kF1 and F(12) is kF1 + 11.
    static int F(int n) { return platform::Key::kF1 + n - 1; }
};

class GameToolbarTest : public ::testing::Test, public ToolbarHarness {};

// The state images of a picture stacked "interval" apart.
std::uint32_t StateOrigin(int pictureX, int pictureY, int height, int interval, int k) {
    // With height 20 and interval 2 the states start 0, 22 and 44 rows below pictureY; with
    // interval 1 they start at 0, 21 and 42. In these tests k is 0 for normal, 1 for pressed and 2
    // for hover.
    return StylePixel(pictureX, pictureY + k * (height + interval));
}

TEST_F(GameToolbarTest, ButtonsComeFromTheRecordsThatNameAPicture) {
    GameSkin skin;
    // Six records give four buttons: the ones with image=0 and image=11 are dropped. Type 40,
    // which the test can reach through a cast alone, still gets its button.
    skin.buttons = {
        "type=7\r\nx=-28\r\ny=4\r\nimage=0\r\n",
        "type=8\r\nx=-56\r\ny=4\r\nimage=11\r\n",
        "type=1\r\nx=-84\r\ny=6\r\nimage=9\r\nurl=http://127.0.0.1/forum?a=1;b=2\r\ntips=Forum\r\n"
        "title=Go\r\ncolor=255\r\n",
        "type=14\r\nx=-300\r\ny=4\r\nimage=10\r\n",
        "type=13\r\nx=404\r\ny=4\r\nimage=9\r\n",
        "type=40\r\nx=-120\r\ny=4\r\nimage=9\r\n",
    };
    // Checks on the live dialog sit in the callback passed to Start. A failing ASSERT leaves just
    // this lambda, so code after Start would still run.
    Start([&](CGameDialog& d) {
        ASSERT_EQ(d.Buttons().size(), 4u);
        EXPECT_EQ(Button(ButtonType::Minimize), nullptr);
        EXPECT_EQ(Button(ButtonType::Hide), nullptr);
        // Later records keep their own list positions.
        EXPECT_EQ(d.FindButtonByType(ButtonType::Link)->GetRecordIndex(), 2);
        EXPECT_EQ(d.FindButtonByType(ButtonType::GmChat)->GetRecordIndex(), 3);
        EXPECT_EQ(d.FindButtonByType(ButtonType::ServerList)->GetRecordIndex(), 4);
        // The control id is 180 plus the record's type: type 1 gives 181 and type 40 gives 220.
        EXPECT_EQ(Button(ButtonType::Link)->controlId, 181);
        EXPECT_EQ(Button(static_cast<ButtonType>(40))->controlId, 220);
        EXPECT_EQ(Button(ButtonType::Link)->toolTip, "Forum");
        EXPECT_EQ(Button(ButtonType::Link)->text, "Go");
        // The record writes the query separator as ';' and the button hands it out as '&'.
        EXPECT_EQ(d.FindButtonByType(ButtonType::Link)->GetLinkUrl(), "http://127.0.0.1/forum?a=1&b=2");
        // A negative x counts from the right edge of the 1920 wide window, so -84 puts the left
        // side at 1836. The positive 404 of the server-list record is kept as it stands.
        EXPECT_EQ(Button(ButtonType::Link)->rect, Rect::FromSize(1920 - 84, 6, kButtonWidth, kButtonHeight));
        EXPECT_TRUE(Button(ButtonType::Link)->visible);
        // Having a record and a picture is not enough for these two types: the buttons exist but
        // start hidden.
        EXPECT_FALSE(Button(ButtonType::ServerList)->visible);
        EXPECT_FALSE(Button(ButtonType::GmChat)->visible);
        EXPECT_EQ(d.ServerListX(), 404);
        EXPECT_EQ(d.ServerListY(), 4);
        EXPECT_EQ(StartCheckBox(), nullptr);

        // Normal, pressed and hover images in stacked order; 1:1 except the GM button.
        EXPECT_EQ(RestingImage(ButtonType::Link), std::make_pair(StateOrigin(kButtonPicX, kButtonPicY, 20, 2, 0), std::string("mode 0")));
        // The pointer has to be inside the button before the press. The hover image (2) shows
        // first, then the pressed image (1) replaces it although the pointer has not moved away.
        Button(ButtonType::Link)->MoveTo({2, 2}, true);
        EXPECT_EQ(RestingImage(ButtonType::Link).first, StateOrigin(kButtonPicX, kButtonPicY, 20, 2, 2));
        Button(ButtonType::Link)->Press();
        EXPECT_EQ(RestingImage(ButtonType::Link).first, StateOrigin(kButtonPicX, kButtonPicY, 20, 2, 1));
        EXPECT_EQ(RestingImage(ButtonType::GmChat), std::make_pair(StateOrigin(kGmPicX, kGmPicY, 20, 1, 0), std::string("mode 1")));
    }, skin);
}

TEST_F(GameToolbarTest, ShortcutBindingPrecedence) {
    struct Case {
        const char* what;
        std::vector<std::string> buttons;
        std::vector<std::string> menus;
        std::vector<int> fullScreenKeys;  // keys that toggle full screen
        std::vector<int> idleKeys;        // keys swallowed without an action
    };
    // Position and image stay fixed, with an image number that yields a button, so the rows differ
    // in type and shortcut alone.
    const auto button = [](int type, int shortCut) {
        return "type=" + std::to_string(type) + "\r\nx=-28\r\ny=4\r\nimage=9\r\nshortCut=" +
               std::to_string(shortCut) + "\r\n";
    };
    const auto menu = [](int type, int shortCut) {
        return "title=m\r\ntype=" + std::to_string(type) + "\r\nshortCut=" + std::to_string(shortCut) + "\r\n";
    };
    // A shortCut of n stands for key Fn. Button type 11 and menu type 3 both toggle full screen,
    // so a row can tell which binding won a shared key. In the last row 13 and 0 lie outside F1 to
    // F12, while button type 12 and menu type 5 have no action to bind.
    const Case cases[] = {
        {"full-screen button and type 3 menu", {button(11, 8)}, {menu(3, 11)}, {8, 11}, {5}},
        {"two full-screen records bind both keys", {button(11, 2), button(11, 3)}, {}, {2, 3}, {1}},
        {"a menu binding of the same slot wins", {button(7, 4)}, {menu(3, 4)}, {4}, {}},
        {"later toolbar type wins: restore after full screen", {button(11, 6), button(10, 6)}, {}, {}, {}},
        {"slot 9 is the boss key's, never F9", {button(11, 9)}, {}, {}, {9}},
        {"out of range and unbound types bind nothing", {button(11, 13), button(12, 1), button(11, 0)},
         {menu(5, 2)}, {}, {1, 2, 12}},
    };
    for (const Case& c : cases) {
        // A new harness per row keeps bindings and window state from leaking into the next one.
        // Calls must go through t, because the test object is a harness too, with its own fake
        // that was never started here.
        ToolbarHarness t;
        GameSkin skin;
        skin.buttons = c.buttons;
        skin.menus = c.menus;
        t.Start([&](CGameDialog& d) {
            for (const int n : c.fullScreenKeys) {
                EXPECT_TRUE(t.Press(F(n))) << c.what << " F" << n;
                EXPECT_TRUE(d.IsFullScreen()) << c.what << " F" << n;
                // The second press leaves full screen again, so the next key starts from the same
                // state and the idle checks below find the window maximised.
                t.Press(F(n));
                EXPECT_FALSE(d.IsFullScreen()) << c.what << " F" << n;
            }
            for (const int n : c.idleKeys) {
                // An unbound function key still returns true, so the page never sees it. The three
                // state checks rule out full screen, restore, and minimise or hide in turn.
                EXPECT_TRUE(t.Press(F(n))) << c.what << " F" << n;
                EXPECT_FALSE(d.IsFullScreen()) << c.what << " F" << n;
                EXPECT_TRUE(d.IsMaximized()) << c.what << " F" << n;
                EXPECT_TRUE(t.Window()->visible) << c.what << " F" << n;
            }
        }, skin);
    }

    // The restore binding that replaced full screen restores.
    ToolbarHarness t;
    GameSkin skin;
    skin.buttons = {button(11, 6), button(10, 6)};
    t.Start([&](CGameDialog& d) {
        // The window starts maximised, so ending neither full screen nor maximised shows that type
        // 10 ran. Had the type 11 binding survived, the first check would fail.
        t.Press(F(6));
        EXPECT_FALSE(d.IsFullScreen());
        EXPECT_FALSE(d.IsMaximized());
    }, skin);
}

TEST_F(GameToolbarTest, MenuBindingsCloseAndCleanTheCache) {
    GameSkin skin;
    skin.menus = {"type=1\r\nshortCut=12\r\n", "type=2\r\nshortCut=10\r\n"};
    // Answers are used in the order the boxes appear. Cancel must come first: it turns down the
    // quit question, so the window is still there for the cleaner's key.
    fake.ui.answers = {platform::MessageBoxAnswer::Cancel, platform::MessageBoxAnswer::Ok};
    Start([&](CGameDialog&) {
        Press(F(12));
        Press(F(10));
    }, skin);
    // Stops here if a box is missing, since the lines below index into the list.
    ASSERT_EQ(fake.ui.messageBoxes.size(), 2u);
    EXPECT_EQ(fake.ui.messageBoxes[0].text, "Quit?");
    EXPECT_EQ(fake.ui.messageBoxes[1].caption, "Cleaner");
    EXPECT_EQ(fake.system.cacheClears, 1);
}

TEST_F(GameToolbarTest, EnterAndEscapeGoOnToThePageAndNeverClose) {
    Start([&](CGameDialog& d) {
        ASSERT_NE(d.GmChat(), nullptr);
        // Set by hand so that the next Enter has something to clear. That press resets the flag
        // and still goes on to the page; the second Enter shows the same result with the flag
        // already clear.
        d.GmChat()->m_enterPressed = true;
        EXPECT_FALSE(Press(platform::Key::kReturn));
        EXPECT_FALSE(d.GmChat()->m_enterPressed);
        EXPECT_FALSE(Press(platform::Key::kReturn));
        EXPECT_FALSE(Press(platform::Key::kEscape));
        EXPECT_FALSE(Press('A'));
        // Keys typed with Shift or Ctrl are the page's as well.
        for (const platform::KeyEvent key : {platform::KeyEvent{'A', false, true}, platform::KeyEvent{'C', true},
                                             platform::KeyEvent{'V', true}, platform::KeyEvent{0x09, false, true}}) {
            EXPECT_FALSE(fake.ui.PressKey(Browser()->id, key)) << key.key;
        }
        // No question asked and no modal loop ended means that none of the keys above started a
        // close.
        EXPECT_TRUE(fake.ui.messageBoxes.empty());
        EXPECT_TRUE(fake.ui.endedModals.empty());
    });
}

TEST_F(GameToolbarTest, RightButtonGoesToThePageInPageCoordinates) {
    Start([&](CGameDialog& d) {
        // Both script functions are defined on the loaded document, so the reported clicks have
        // something to call.
        const platform::DocumentId page = Browser()->LoadPage(kStartUrl);
        Browser()->DefineFunction(page, "clientCallJs");
        Browser()->DefineFunction(page, "isReady");
        const auto right = [&](platform::MouseAction action, int x, int y, bool shift) {
            platform::MouseEvent event;
            event.action = action;
            event.button = platform::MouseButton::Right;
            event.point = {x, y};
            event.shift = shift;
            return d.OnPreTranslateMouse(event);
        };
        using Args = std::vector<std::string>;
        // Maximised at (0, 0): over the top band nothing is reported, but the
        // press is still taken (no context menu).
        EXPECT_TRUE(right(platform::MouseAction::Down, 100, H(2) - 1, false));
        EXPECT_TRUE(Browser()->calls.empty());
        EXPECT_TRUE(right(platform::MouseAction::Down, 100, H(2) + 200, true));
        EXPECT_TRUE(right(platform::MouseAction::Up, 100, H(2) + 200, false));
        // Two reported events make two calls each, clientCallJs and then isReady; the press over
        // the band adds none.
        ASSERT_EQ(Browser()->calls.size(), 4u);
        EXPECT_EQ(Browser()->calls[0].name, "clientCallJs");
        // The arguments are the action (2 for down, 3 for up), x, y and the Shift state. The y of
        // H(2) + 200 loses the band's height and arrives as 200.
        EXPECT_EQ(Browser()->calls[0].arguments, (Args{"2", "100", "200", "1"}));
        EXPECT_EQ(Browser()->calls[1].name, "isReady");
        EXPECT_TRUE(Browser()->calls[1].arguments.empty());
        EXPECT_EQ(Browser()->calls[2].arguments, (Args{"3", "100", "200", "0"}));
        EXPECT_EQ(Browser()->calls[3].name, "isReady");
        for (const auto& call : Browser()->calls) EXPECT_TRUE(call.posted) << "a click never waits for the page";

        // Restored: the left side and the window's place count too.
        d.RestoreNormalSize();
        Browser()->calls.clear();
        // The restored window stands at (410, 195). Taking that off leaves x = 100 and y = H(2) +
        // 200; the left side W(4) and the band H(2) then come off as well, giving 100 - W(4) and
        // 200.
        right(platform::MouseAction::Down, 410 + 100, 195 + H(2) + 200, false);
        EXPECT_EQ(Browser()->calls[0].arguments, (Args{"2", std::to_string(100 - W(4)), "200", "0"}));
        // Full screen: the page covers the screen.
        d.EnterFullScreen();
        Browser()->calls.clear();
        right(platform::MouseAction::Down, 7, 3, false);
        EXPECT_EQ(Browser()->calls[0].arguments, (Args{"2", "7", "3", "0"}));
        // Left button presses are the page's.
        platform::MouseEvent left;
        left.action = platform::MouseAction::Down;
        left.button = platform::MouseButton::Left;
        EXPECT_FALSE(d.OnPreTranslateMouse(left));
    });
}

TEST_F(GameToolbarTest, GmButtonFlashesUntilTheGmChatWindowIsOpened) {
    Start([&](CGameDialog& d) {
        const std::uint32_t normal = StateOrigin(kGmPicX, kGmPicY, 20, 1, 0);
        const std::uint32_t over = StateOrigin(kGmPicX, kGmPicY, 20, 1, 2);
        d.StartGmFlash();
        const int timer = d.GmFlashTimer();
        ASSERT_NE(timer, 0);
        EXPECT_EQ(fake.ui.timers.at(timer).intervalMs, 500);
        // Starting the flash does not show the button yet; the first tick does.
        EXPECT_FALSE(Button(ButtonType::GmChat)->visible);

        ASSERT_TRUE(fake.ui.TickTimer(timer));
        EXPECT_TRUE(Button(ButtonType::GmChat)->visible);  // shows itself even while not named
        // Ticks alternate the resting image between hover and normal, beginning with hover.
        EXPECT_EQ(RestingImage(ButtonType::GmChat).first, over);
        fake.ui.TickTimer(timer);
        EXPECT_EQ(RestingImage(ButtonType::GmChat).first, normal);
        fake.ui.TickTimer(timer);
        EXPECT_EQ(RestingImage(ButtonType::GmChat).first, over);

        // In full screen it flashes out of sight, and shows again afterwards.
        d.ToggleFullScreen();
        // The timer keeps running in full screen, but a tick there must not bring the button up
        // over the page.
        fake.ui.TickTimer(timer);
        EXPECT_FALSE(Button(ButtonType::GmChat)->visible);
        d.ToggleFullScreen();
        fake.ui.TickTimer(timer);
        EXPECT_TRUE(Button(ButtonType::GmChat)->visible);

        // A second start restarts the timer instead of adding one.
        d.StartGmFlash();
        EXPECT_EQ(fake.ui.timers.size(), 1u);

        // Opening the chat window ends the flash: the timer stops, its id returns to 0 and the
        // button goes back to its normal image, whichever phase it was in.
        Button(ButtonType::GmChat)->Click();
        EXPECT_EQ(d.GmFlashTimer(), 0);
        EXPECT_TRUE(fake.ui.timers.empty());
        EXPECT_EQ(RestingImage(ButtonType::GmChat), std::make_pair(normal, std::string("mode 1")));
        // The cast to the fake gives access to opacity and the foreground count, which the test
        // checks below.
        fake::FakeTopWindow* chat = dynamic_cast<fake::FakeTopWindow*>(d.GmChat()->GetWindow());
        ASSERT_NE(chat, nullptr);
        EXPECT_TRUE(chat->visible);
        EXPECT_EQ(chat->opacity, 255);
        EXPECT_EQ(chat->foregrounds, 1);
        // Hiding keeps the window object, so the pointer taken above can still be read.
        d.HideGmChat();
        EXPECT_FALSE(chat->visible);
    });
}

TEST_F(GameToolbarTest, FlashWithoutAGmButtonDoesNothing) {
    GameSkin skin;
    skin.buttons = {"type=5\r\nx=-28\r\ny=4\r\nimage=9\r\n"};
    Start([&](CGameDialog& d) {
        d.StartGmFlash();
        // With no button to repaint, a tick still flips the lit state, and showing the chat window
        // still stops the timer.
        fake.ui.TickTimer(d.GmFlashTimer());
        EXPECT_TRUE(d.IsGmFlashLit());
        d.ShowGmChat();
        EXPECT_EQ(d.GmFlashTimer(), 0);
    }, skin);
    // Read after Start has returned, so it also covers the dialog's shutdown: the timer was
    // stopped once, by ShowGmChat, and not a second time.
    EXPECT_EQ(fake.ui.stoppedTimers, 1);
}

TEST_F(GameToolbarTest, ServerListButtonTogglesThePanelBesideIt) {
    Start([&](CGameDialog& d) {
        // The server-list button shows after full screen.
        d.ToggleFullScreen();
        d.ToggleFullScreen();
        Button(ButtonType::ServerList)->Click();
        ASSERT_NE(d.ServerPanel(), nullptr);
        platform::CustomView* panel = d.ServerPanel()->GetWindow();
        const platform::Size size = d.ServerPanel()->PanelSize();
        // The panel's right edge is fixed at 404 + 21 = 425 and it grows to the left: a width of
        // 200 would put its left side at 225.
        EXPECT_EQ(panel->GetRect(), Rect::FromSize(404 + 21 - size.width, 32, size.width, size.height));
        EXPECT_TRUE(panel->IsVisible());
        // Opening the panel leaves the keyboard focus with the game window.
        EXPECT_EQ(fake.ui.focused, Window()->id);
        Button(ButtonType::ServerList)->Click();
        EXPECT_FALSE(panel->IsVisible());
        Button(ButtonType::ServerList)->Click();
        EXPECT_TRUE(panel->IsVisible());
        // Closing hides the panel, and the third click shows the same view again instead of
        // building a new one.
        EXPECT_EQ(d.ServerPanel()->GetWindow(), panel);
    });
}

TEST_F(GameToolbarTest, RefreshReloadsTheStartAddress) {
    Start([&](CGameDialog&) {
        // Moving off the start page first proves that the button goes back to the start address
        // and does not reload the current page.
        Browser()->LoadPage("about:blank");
        Button(ButtonType::Refresh)->Click();
        EXPECT_EQ(Browser()->navigations.back(), kStartUrl);
        EXPECT_TRUE(Browser()->redraw);
    });
}

TEST_F(GameToolbarTest, CacheCleanerAsksFirst) {
    // One answer per question: the first click is cancelled and clears nothing, and the second is
    // confirmed.
    fake.ui.answers = {platform::MessageBoxAnswer::Cancel, platform::MessageBoxAnswer::Ok,
                       platform::MessageBoxAnswer::Ok};
    Start([&](CGameDialog& d) {
        Button(ButtonType::ClearCache)->Click();
        EXPECT_EQ(fake.system.cacheClears, 0);
        Button(ButtonType::ClearCache)->Click();
        EXPECT_EQ(fake.system.cacheClears, 1);
        // The command id reaches the same cleaner without the button, taking the count from 1 to
        // 2.
        d.OnCommand(CGameDialog::kClearCacheCommand);
        EXPECT_EQ(fake.system.cacheClears, 2);
        const auto& box = fake.ui.messageBoxes.front();
        EXPECT_EQ(box.text, "Clear the cache?");
        EXPECT_EQ(box.caption, "Cleaner");
        EXPECT_EQ(box.flags, 0x3101u);
        // The question belongs to the game window, not to the browser inside it.
        EXPECT_EQ(box.owner, Window()->id);
    });
}

}  // namespace
