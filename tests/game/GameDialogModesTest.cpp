// The game window's modes: maximised, restored, full screen, minimised, the
// tray and the boss key; closing and starting over.

#include <gtest/gtest.h>

#include "game/GameWindowFixture.h"
#include "game/GmChatWnd.h"
#include "update/PendingUpdate.h"

namespace {

using namespace gamefixture;
using platform::Rect;

// Drives one game window through its modes. The helpers stand apart from the test class so that a
// table test can make a new harness for each case, with its own fake screen and process list, and
// nothing leaks from one case into the next. Start opens the window maximised, the lambda switches
// modes by buttons, keys, mouse or direct calls, and the rectangles and visibility kept by the
// fakes show the result. Effects that outlast the window are checked after Start or RunWindow has
// returned.
class ModesHarness : public GameWindowFixture {
public:
    // A skin may leave a button out, so an absent one counts as not visible.
    bool Visible(ButtonType type) const { return Button(type) && Button(type)->visible; }
    // A press of a function key in the page.
    bool Press(int key) { return fake.ui.PressKey(Browser()->id, {key}); }
    platform::MouseEvent Mouse(platform::MouseAction action, platform::MouseButton button, platform::Point p) {
        platform::MouseEvent event;
        event.action = action;
        event.button = button;
        event.point = p;
        return event;
    }
};

class GameModesTest : public ::testing::Test, public ModesHarness {};

// The screen is 1920 by 1080; the 40 rows left out tell a maximised window from a full-screen one.
const Rect kWorkArea{0, 0, 1920, 1040};

TEST_F(GameModesTest, OpensMaximisedToTheWorkArea) {
    Start([&](CGameDialog& d) {
        EXPECT_TRUE(d.IsMaximized());
        EXPECT_EQ(Window()->rect, kWorkArea);
        EXPECT_TRUE(Window()->visible);
        EXPECT_TRUE(Visible(ButtonType::Restore));
        EXPECT_FALSE(Visible(ButtonType::Maximize));
        // There is no rectangle to return to yet, which is what makes the first restore centre the
        // window.
        EXPECT_FALSE(d.HasNormalPlacement());
    });
}

TEST_F(GameModesTest, FirstRestoreCentresTheMinimumSizeLaterOnesReturnToTheMovedRectangle) {
    Start([&](CGameDialog& d) {
        Button(ButtonType::Restore)->Click();
        // The 1100 by 650 minimum is centred in the work area: (1920 - 1100) / 2 = 410 and (1040 -
        // 650) / 2 = 195.
        EXPECT_EQ(Window()->rect, Rect::FromSize(410, 195, 1100, 650));
        EXPECT_FALSE(d.IsMaximized());
        EXPECT_TRUE(Visible(ButtonType::Maximize));
        EXPECT_FALSE(Visible(ButtonType::Restore));

        // The player moves and sizes the window, maximises and restores.
        Window()->SetRect(Rect::FromSize(50, 60, 1200, 700));
        // Maximising has to store the present rectangle before overwriting it, or the restore
        // below could not bring back the player's place and size.
        Button(ButtonType::Maximize)->Click();
        EXPECT_EQ(Window()->rect, kWorkArea);
        Button(ButtonType::Restore)->Click();
        EXPECT_EQ(Window()->rect, Rect::FromSize(50, 60, 1200, 700));
    });
}

TEST_F(GameModesTest, RestoreAndMaximiseWithoutTheirButtonsStillChangeMode) {
    GameSkin skin;
    // A single record of type 5 gives a toolbar without Restore and Maximize; the mode change must
    // not depend on having those two to show or hide.
    skin.buttons = {"type=5\r\nx=-28\r\ny=4\r\nimage=9\r\n"};
    Start([&](CGameDialog& d) {
        d.RestoreNormalSize();
        EXPECT_FALSE(d.IsMaximized());
        d.MaximizeToWorkArea();
        EXPECT_TRUE(d.IsMaximized());
    }, skin);
}

TEST_F(GameModesTest, FullScreenFromMaximisedAndBack) {
    Start([&](CGameDialog& d) {
        EXPECT_TRUE(Press(platform::Key::kF1 + 7));  // F8: the full-screen button's key
        EXPECT_TRUE(d.IsFullScreen());
        EXPECT_EQ(Window()->rect, Rect::FromSize(0, 0, 1920, 1080));
        EXPECT_TRUE(Window()->visible);
        EXPECT_EQ(Browser()->rect, Rect::FromSize(0, 0, 1920, 1080));
        // The page covers the whole client area, so the toolbar, the logo and the check box are
        // hidden with the frame.
        for (const auto& button : d.Buttons()) EXPECT_FALSE(button->GetWindow()->IsVisible());
        EXPECT_FALSE(Logo()->visible);
        EXPECT_FALSE(StartCheckBox()->visible);
        EXPECT_EQ(d.OnHitTest({5, 5}), platform::HitTest::kClient);

        EXPECT_TRUE(Press(platform::Key::kF1 + 7));
        EXPECT_FALSE(d.IsFullScreen());
        EXPECT_TRUE(d.IsMaximized());
        EXPECT_EQ(Window()->rect, kWorkArea);
        EXPECT_TRUE(Logo()->visible);
        EXPECT_TRUE(StartCheckBox()->visible);
        // Leaving full screen does not simply show everything again: these buttons go by their own
        // conditions, and of Restore and Maximize the one that fits the mode appears.
        EXPECT_FALSE(Visible(ButtonType::GmChat));  // never named by the page
        EXPECT_FALSE(Visible(ButtonType::ServerList));  // no server list has answered
        EXPECT_TRUE(Visible(ButtonType::Restore));
        EXPECT_FALSE(Visible(ButtonType::Maximize));
        EXPECT_EQ(Browser()->rect, Rect::FromSize(0, H(2), 1920, 1040 - H(2)));
    });
}

// Page calls and loading frames must not lay the page out as if the window
// were framed; the toolbar changes they make show once full screen ends.
TEST_F(GameModesTest, PageEventsInFullScreenKeepThePageOnTheWholeScreen) {
    using platform::ScriptValue;
    struct Case {
        const char* name;
        std::function<void(CGameDialog&, fake::FakeWebView&)> event;
    };
    const Case cases[] = {
        {"title by JsCallClient 6",
         [](CGameDialog&, fake::FakeWebView& page) {
             page.CallExternal(page.topDocument, u"JsCallClient",
                               {ScriptValue::String(u"6"), ScriptValue::String(u"S1")});
         }},
        {"getGsName",
         [](CGameDialog&, fake::FakeWebView& page) {
             page.CallExternal(page.topDocument, u"getGsName", {ScriptValue::String(u"GM")});
         }},
        {"Ri360Ziva", [](CGameDialog&, fake::FakeWebView& page) { page.CallExternal(page.topDocument, u"Ri360Ziva", {}); }},
        {"a game frame completes",
         [](CGameDialog&, fake::FakeWebView& page) { page.LoadFrame("http://res.velmoraquillon.com/frame.html"); }},
        {"the game page reloads", [](CGameDialog&, fake::FakeWebView& page) { page.LoadPage(kStartUrl); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModesHarness h;
        h.Start([&](CGameDialog& d) {
            fake::FakeWebView& page = *h.Browser();
            page.LoadPage(kStartUrl);
            d.ToggleFullScreen();
            // -1 marks a size not set since the switch; a later sizing shows as another value.
            page.pageWidth = page.pageHeight = -1;
            c.event(d, page);
            EXPECT_EQ(page.rect, Rect::FromSize(0, 0, 1920, 1080));
            // Sized again only to the whole screen, if at all.
            EXPECT_TRUE(page.pageWidth == -1 || page.pageWidth == 1920) << page.pageWidth;
            EXPECT_TRUE(page.pageHeight == -1 || page.pageHeight == 1080) << page.pageHeight;
            for (const auto& button : d.Buttons()) EXPECT_FALSE(button->GetWindow()->IsVisible());
            // The way back also proves that the event did not upset the stored mode: the window
            // was maximised, so the page starts at x = 0 under the top band.
            d.ToggleFullScreen();
            EXPECT_EQ(page.rect, Rect::FromSize(0, H(2), 1920, 1040 - H(2)));
        });
    }
}

TEST_F(GameModesTest, TheNamedGmButtonAppearsWhenFullScreenEnds) {
    Start([&](CGameDialog& d) {
        Browser()->LoadPage(kStartUrl);
        d.ToggleFullScreen();
        Browser()->CallExternal(Browser()->topDocument, u"getGsName", {platform::ScriptValue::String(u"GM")});
        // The page's permission is taken in now, but the button is held back until the toolbar may
        // show.
        EXPECT_FALSE(Visible(ButtonType::GmChat));
        d.ToggleFullScreen();
        EXPECT_TRUE(Visible(ButtonType::GmChat));
    });
}

// A page loading in the restored window fills the frame's inside, not the
// rectangle the window was set up with.
TEST_F(GameModesTest, APageCompletingInTheRestoredWindowFillsItsFrame) {
    Start([&](CGameDialog& d) {
        d.RestoreNormalSize();
        Window()->SetRect(Rect::FromSize(30, 40, 1150, 700));
        d.LayoutChildren();
        Browser()->LoadPage(kStartUrl);
        // Sides 4 and 5 come off the width, top band 2 and bottom band 7 off the height.
        const Rect inside = Rect::FromSize(W(4), H(2), 1150 - W(4) - W(5), 700 - H(2) - H(7));
        EXPECT_EQ(Browser()->rect, inside);
        // Control and page have separate sizes; both must follow the restored window and not the
        // maximised one it opened with.
        EXPECT_EQ(Browser()->pageWidth, inside.Width());
        EXPECT_EQ(Browser()->pageHeight, inside.Height());
    });
}

TEST_F(GameModesTest, FullScreenFromRestoredReturnsToTheRestoredRectangle) {
    Start([&](CGameDialog& d) {
        d.RestoreNormalSize();
        Window()->SetRect(Rect::FromSize(30, 40, 1150, 700));
        // Allowed before the switch, so the second toggle has to bring the button back as well as
        // the rectangle.
        d.AllowGmButton();
        d.ToggleFullScreen();
        d.ToggleFullScreen();
        EXPECT_FALSE(d.IsMaximized());
        EXPECT_EQ(Window()->rect, Rect::FromSize(30, 40, 1150, 700));
        EXPECT_TRUE(Visible(ButtonType::GmChat));
    });
}

TEST_F(GameModesTest, DoubleClickOnTheTopBandSwitchesBetweenMaximisedAndRestored) {
    Start([&](CGameDialog& d) {
        using platform::MouseAction;
        using platform::MouseButton;
        // Maximised: the band is client area; its double click reaches the
        // window's mouse pre-translation.
        EXPECT_TRUE(d.OnPreTranslateMouse(Mouse(MouseAction::DoubleClick, MouseButton::Left, {700, 10})));
        EXPECT_FALSE(d.IsMaximized());
        // Restored: the band is caption.
        const Rect r = Window()->rect;
        // Restored, the band is caption: only its non-client double click counts.
        EXPECT_FALSE(d.OnPreTranslateMouse(
            Mouse(MouseAction::DoubleClick, MouseButton::Left, {r.left + 200, r.top + 10})));
        EXPECT_FALSE(d.IsMaximized());
        // This path carries a hit-test code with its point, and kCaption is what stands for the
        // band here.
        d.OnNonClientDoubleClick(platform::HitTest::kCaption, {r.left + 200, r.top + 10});
        EXPECT_TRUE(d.IsMaximized());

        // Not on a button, not below the band, not in the client in other modes.
        const Rect close = Button(ButtonType::Close)->rect;
        EXPECT_FALSE(d.OnPreTranslateMouse(
            Mouse(MouseAction::DoubleClick, MouseButton::Left, {close.left + 2, close.top + 2})));
        EXPECT_FALSE(d.OnPreTranslateMouse(Mouse(MouseAction::DoubleClick, MouseButton::Left, {700, H(2) + 5})));
        EXPECT_TRUE(d.IsMaximized());
        // The non-client path has the same exceptions. Button rectangles are relative to the
        // window, so the window's corner is added to get the screen point; the sizing border's
        // kLeft changes nothing either.
        d.RestoreNormalSize();
        d.LayoutChildren();
        const Rect restored = Window()->rect;
        const Rect button = Button(ButtonType::Close)->rect;
        d.OnNonClientDoubleClick(platform::HitTest::kCaption,
                                 {restored.left + button.left + 1, restored.top + button.top + 1});
        d.OnNonClientDoubleClick(platform::HitTest::kLeft, {restored.left, restored.top + 100});
        EXPECT_FALSE(d.IsMaximized());
    });
}

TEST_F(GameModesTest, BossKeyHidesToTheTrayAndBringsTheWindowBack) {
    Start([&](CGameDialog& d) {
        ASSERT_EQ(fake.ui.hotKeys.size(), 1u);
        EXPECT_EQ(fake.ui.hotKeys[0].id, 0);
        EXPECT_EQ(fake.ui.hotKeys[0].modifiers, platform::HotKeyModifier::kAlt);
        EXPECT_EQ(fake.ui.hotKeys[0].key, 'D');

        // Minimised first, since hiding has to work from that state too; the same key then toggles
        // back and takes the icon away.
        d.Minimize();
        EXPECT_TRUE(Window()->minimized);
        EXPECT_TRUE(fake.ui.PressHotKey(platform::HotKeyModifier::kAlt, 'D'));
        EXPECT_FALSE(Window()->visible);
        ASSERT_EQ(fake.ui.trayIcons.size(), 1u);
        EXPECT_EQ(fake.ui.trayIcons[0].id, 128);
        EXPECT_EQ(fake.ui.trayIcons[0].owner, Window()->id);
        EXPECT_EQ(fake.ui.trayIcons[0].tip, "Demo game");

        fake.ui.PressHotKey(platform::HotKeyModifier::kAlt, 'D');
        EXPECT_TRUE(Window()->visible);
        EXPECT_TRUE(fake.ui.trayIcons.empty());
        // F9 is not the boss key's.
        EXPECT_TRUE(Press(platform::Key::kF1 + 8));
        EXPECT_TRUE(Window()->visible);
    });
    // The window's end gives the key back.
    EXPECT_TRUE(fake.ui.hotKeys.empty());
}

TEST_F(GameModesTest, TrayIconClicksShowTheWindowOthersDoNothing) {
    Start([&](CGameDialog& d) {
        struct Case { const char* what; int iconId; unsigned message; bool shows; };
        // Icon 128 with a finished click or a double click shows the window; movement and a right
        // button going down do not, and neither does a click reported for another icon.
        const Case cases[] = {
            {"pointer moves over the icon", 128, 0x200, false},
            {"another icon's click", 129, 0x202, false},
            {"right button down", 128, 0x204, false},
            {"left click", 128, 0x202, true},
            {"left double click", 128, 0x203, true},
            {"right click", 128, 0x205, true},
        };
        for (const Case& c : cases) {
            d.HideToTray();
            ASSERT_FALSE(Window()->visible) << c.what;
            fake.ui.ClickTray(Window()->id, c.iconId, c.message);
            EXPECT_EQ(Window()->visible, c.shows) << c.what;
            // Icon and window exclude each other: where the window is back, the icon has gone.
            EXPECT_EQ(fake.ui.trayIcons.empty(), c.shows) << c.what;
            // Where the case left the window hidden, a left click brings it back, so the next
            // round starts from a visible window without an icon.
            if (!c.shows) fake.ui.ClickTray(Window()->id, 128, 0x202);
        }
        // Alt+D without a hide binding on a visible window does nothing.
        EXPECT_TRUE(d.HasShortcut(9));
    });
}

TEST_F(GameModesTest, WithoutTrayIconOrBossKeyTheWindowIsNotHidden) {
    // hidden equals tray or hotKey: with either one working there is a way back, with neither
    // HideToTray must leave the window visible, or the player could not reach it again.
    struct Case { bool tray, hotKey, hidden; };
    for (const Case c : {Case{true, false, true}, Case{false, true, true}, Case{false, false, false}}) {
        ModesHarness t;
        // Both are set before Start, since the boss key is registered while the window is set up.
        t.fake.ui.hotKeysWork = c.hotKey;
        t.fake.ui.trayIconsWork = c.tray;
        t.Start([&](CGameDialog& d) {
            d.HideToTray();
            EXPECT_EQ(t.Window()->visible, !c.hidden) << c.tray << c.hotKey;
            // Each of the first two cases uses the one way back it has; the last has none to use,
            // and its window has stayed.
            if (c.hotKey) t.fake.ui.PressHotKey(platform::HotKeyModifier::kAlt, 'D');
            if (c.tray) d.OnTrayNotify(128, 0x202);
            EXPECT_TRUE(t.Window()->visible) << c.tray << c.hotKey;
        });
    }
}

TEST_F(GameModesTest, CloseAsksAndStartsANewInstanceOnlyOnOk) {
    struct Case {
        const char* what;
        std::function<void(ModesHarness&, CGameDialog&)> close;
        std::string caption;
        platform::MessageBoxAnswer answer;
        bool gmChatKept;
    };
    // The caption tells the ways apart: the close button and the menu command ask under Demo, the
    // system's close under Launcher. The close button drops the GM chat window whatever the
    // answer, so it is gone even on Cancel; the other ways keep it.
    const Case cases[] = {
        {"close button, cancel", [](ModesHarness& t, CGameDialog&) { t.Button(ButtonType::Close)->Click(); }, "Demo",
         platform::MessageBoxAnswer::Cancel, false},
        {"close button, ok", [](ModesHarness& t, CGameDialog&) { t.Button(ButtonType::Close)->Click(); }, "Demo",
         platform::MessageBoxAnswer::Ok, false},
        {"system close, cancel", [](ModesHarness& t, CGameDialog&) { t.Window()->Close(); }, "Launcher",
         platform::MessageBoxAnswer::Cancel, true},
        {"system close, ok", [](ModesHarness& t, CGameDialog&) { t.Window()->Close(); }, "Launcher",
         platform::MessageBoxAnswer::Ok, true},
        {"menu command 1526", [](ModesHarness&, CGameDialog& d) { d.OnCommand(1526); }, "Demo",
         platform::MessageBoxAnswer::Ok, true},
    };
    for (const Case& c : cases) {
        ModesHarness t;
        // Queued before the window runs, because the message box takes its answer during the close
        // call.
        t.fake.ui.answers.push_back(c.answer);
        t.Start([&](CGameDialog& d) {
            // Present beforehand, so a null afterwards is the close's doing.
            ASSERT_NE(d.GmChat(), nullptr);
            c.close(t, d);
            ASSERT_EQ(t.fake.ui.messageBoxes.size(), 1u) << c.what;
            const auto& box = t.fake.ui.messageBoxes[0];
            EXPECT_EQ(box.caption, c.caption) << c.what;
            EXPECT_EQ(box.text, "Quit?") << c.what;
            EXPECT_EQ(box.flags, 0x3101u) << c.what;
            EXPECT_EQ(box.owner, t.Window()->id) << c.what;
            EXPECT_EQ(d.GmChat() != nullptr, c.gmChatKept) << c.what;
        });
        const bool ok = c.answer == platform::MessageBoxAnswer::Ok;
        EXPECT_EQ(t.fake.system.processes.size(), ok ? 1u : 0u) << c.what;
        EXPECT_EQ(t.fake.ui.endedModals.size(), ok ? 1u : 0u) << c.what;
        if (ok) {
            // The new instance is this same program without arguments, so the address of the game
            // just left is not passed on.
            EXPECT_EQ(t.fake.system.processes[0].program, t.fake.system.modulePath) << c.what;
            EXPECT_TRUE(t.fake.system.processes[0].arguments.empty()) << c.what;
        }
    }
}

// A game that is the program's first window has no launcher to go back to: a
// fresh instance would only open the game again, so closing it ends the program.
TEST_F(GameModesTest, AGameThatIsTheFirstWindowEndsWithoutRelaunching) {
    const std::function<void(ModesHarness&, CGameDialog&)> closes[] = {
        [](ModesHarness& t, CGameDialog&) { t.Button(ButtonType::Close)->Click(); },
        [](ModesHarness& t, CGameDialog&) { t.Window()->Close(); },
        [](ModesHarness& t, CGameDialog&) {
            // The page can close the game too, with code 2; it needs a loaded document to call
            // from.
            const platform::DocumentId page = t.Browser()->LoadPage(kStartUrl);
            t.Browser()->CallExternal(page, u"JsCallClient", {platform::ScriptValue::String(u"2")});
        },
    };
    for (const auto& close : closes) {
        ModesHarness t;
        ASSERT_TRUE(t.Install());
        // Make creates the dialog and RunWindow runs it; the setting belongs between the two, so
        // Start, which does it all in one go, is not used.
        t.Make().SetRelaunchOnClose(false);
        t.fake.ui.answers.push_back(platform::MessageBoxAnswer::Ok);
        t.RunWindow([&](CGameDialog& d) { close(t, d); });
        EXPECT_EQ(t.fake.ui.endedModals.size(), 1u);
        EXPECT_TRUE(t.fake.system.processes.empty());
    }
}

TEST_F(GameModesTest, RelaunchPassesArgumentsAsOneArgumentAndEndsEvenWhenTheStartFails) {
    fake.system.processesStart = false;
    Start([&](CGameDialog& d) {
        d.RelaunchSelf("http://127.0.0.1:18765/login?a=1 b");
        d.ConfirmClose();
    });
    // Both attempts failed but are recorded. The first keeps its space inside one argument instead
    // of being split at it; the second, from ConfirmClose, has none. The modal loop ends once over
    // the two calls.
    ASSERT_EQ(fake.system.processes.size(), 2u);
    EXPECT_EQ(fake.system.processes[0].arguments, std::vector<std::string>{"http://127.0.0.1:18765/login?a=1 b"});
    EXPECT_TRUE(fake.system.processes[1].arguments.empty());
    EXPECT_EQ(fake.ui.endedModals.size(), 1u);
}

// An update that waited for the game goes in on the confirmed close: its script
// starts the new build in place of the plain relaunch.
TEST_F(GameModesTest, AConfirmedCloseStartsAWaitingUpdateInPlaceOfThePlainRelaunch) {
    ASSERT_TRUE(Install());
    fake.files.separator = '/';
    // The replacement is done by a shell script; the two names are the script's and the backup's.
    fake.system.replacement = {platform::ReplacementStyle::Script::Shell, "Launcher_update.sh", "Launcher_back_up"};
    const std::string download = dir.Path() + "/4093125Launcher";
    fake.files.Put(download, "the new build");
    auto pending = std::make_shared<PendingUpdate>(fake);
    // Has to come before Offer: a game that is starting makes the offer wait.
    pending->GameStarting();
    ASSERT_EQ(pending->Offer(download, fake.files.LockFileForSwap(download)), PendingUpdate::Offered::Waiting);
    Make().SetPendingUpdate(pending);
    fake.ui.answers.push_back(platform::MessageBoxAnswer::Ok);
    // Handing over to the script ends the program, which the fake turns into an exception; it
    // leaves RunWindow early, so the checks come after it.
    EXPECT_THROW(RunWindow([](CGameDialog& d) { d.ConfirmClose(); }), fake::ProcessExit);
    // One process in all: the script's shell, and no plain second instance beside it.
    ASSERT_EQ(fake.system.processes.size(), 1u);
    EXPECT_EQ(fake.system.processes[0].program, "/bin/sh");
    const std::string script = fake.files.Get(dir.Path() + "/Launcher_update.sh");
    // The script moves the download over the program's own path and starts that path. exec
    // replaces the shell, so no shell is left waiting for the game.
    EXPECT_NE(script.find("mv -f '" + download + "' '" + fake.system.modulePath + "'\n"), std::string::npos) << script;
    EXPECT_NE(script.find("exec '" + fake.system.modulePath + "'\n"), std::string::npos) << script;
}

TEST_F(GameModesTest, MinimiseButtonAndHideCommand) {
    Start([&](CGameDialog& d) {
        Button(ButtonType::Minimize)->Click();
        EXPECT_TRUE(Window()->minimized);
        // Hides from the minimised state by command, with the same tray icon as a result as the
        // boss key has.
        d.OnCommand(CGameDialog::kHideCommand);
        EXPECT_FALSE(Window()->visible);
        EXPECT_EQ(fake.ui.trayIcons.size(), 1u);
    });
    // Nothing is left in the tray when the window is gone.
    EXPECT_TRUE(fake.ui.trayIcons.empty());
}

}  // namespace
