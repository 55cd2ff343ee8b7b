#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "GtkUiFixture.h"

namespace {

using gtktest::GtkUiTest;
using gtktest::Recorder;
using platform::MessageBoxAnswer;
using platform::Rect;
namespace MessageBoxFlag = platform::MessageBoxFlag;

GtkWindow* ShownBox(const std::string& caption) {
    GtkWindow* found = nullptr;
    GList* tops = gtk_window_list_toplevels();
    for (GList* item = tops; item && !found; item = item->next) {
        auto* window = GTK_WINDOW(item->data);
        const char* title = gtk_window_get_title(window);
        if (GTK_IS_MESSAGE_DIALOG(window) && title && caption == title &&
            gtk_widget_get_mapped(GTK_WIDGET(window))) {
            found = window;
        }
    }
    g_list_free(tops);
    return found;
}

void AnswerEveryBox(int response) {
    GList* tops = gtk_window_list_toplevels();
    for (GList* item = tops; item; item = item->next) {
        if (GTK_IS_MESSAGE_DIALOG(item->data)) gtk_dialog_response(GTK_DIALOG(item->data), response);
    }
    g_list_free(tops);
}

// Real keyboard input (xdotool) for a message box, one step per tick of the
// box's own loop: focus the box once it is mapped, type once it has the focus.
class KeyboardPlayer {
public:
    KeyboardPlayer(std::string caption, std::string key) : m_caption(std::move(caption)), m_key(std::move(key)) {}
    ~KeyboardPlayer() { Finish(); }

    void Step() {
        if (m_busy || typed) return;
        GtkWindow* box = ShownBox(m_caption);
        if (!box) return;
        if (!gtk_window_is_active(box)) {
            // Without a window manager GDK sets the X focus itself; asked again
            // now and then should the first request be lost.
            if (m_presents++ % 100 == 0) gtk_window_present(box);
            return;
        }
        typed = true;
        Run("key " + m_key);
    }

    void Finish() {
        if (m_runner.joinable()) m_runner.join();
    }

    bool typed = false;

private:
    void Run(const std::string& arguments) {
        Finish();
        m_busy = true;
        m_runner = std::thread([this, arguments] {
            std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str());
            m_busy = false;
        });
    }

    std::string m_caption;
    std::string m_key;
    int m_presents = 0;
    std::atomic<bool> m_busy{false};
    std::thread m_runner;
};

class GtkUiServicesTest : public GtkUiTest {
protected:
    std::unique_ptr<platform::TopWindow> Popup(Recorder& events, int x = 100) {
        platform::TopLevelSpec spec;
        spec.rect = Rect::FromSize(x, 100, 200, 150);
        return ui->CreatePopupWindow(spec, events);
    }
};

// The player answers with the keyboard: Return takes the default button.
TEST_F(GtkUiServicesTest, MessageBoxAnswersWithItsDefaultButton) {
    struct Case {
        unsigned flags;
        const char* key;
        MessageBoxAnswer answer;
    } cases[] = {
        {MessageBoxFlag::kConfirm, "Return", MessageBoxAnswer::Cancel},
        {MessageBoxFlag::kOkCancel, "Return", MessageBoxAnswer::Ok},
        {MessageBoxFlag::kOk, "Return", MessageBoxAnswer::Ok},
        {MessageBoxFlag::kOk, "Escape", MessageBoxAnswer::Ok},
        {MessageBoxFlag::kOkCancel, "Escape", MessageBoxAnswer::Cancel},
    };
    Recorder events;
    auto owner = Popup(events);
    Settle();
    int n = 0;
    for (const Case& c : cases) {
        const std::string caption = "Question " + std::to_string(++n);
        SCOPED_TRACE(caption);
        // The player acts on what appears: once the box is on screen it gets
        // the focus, once it has the focus the key; each step waits on the
        // box, never on a clock.
        KeyboardPlayer player(caption, c.key);
        const int step = ui->StartTimer(10, [&] { player.Step(); });
        // Only should the keys never arrive: the box must still go, or the test would hang.
        const int guard = ui->StartTimer(60000, [] { AnswerEveryBox(42); });
        const MessageBoxAnswer answer = ui->ShowMessageBox(owner->Id(), "\xE7\xBB\xA7\xE7\xBB\xAD?", caption, c.flags);
        ui->StopTimer(guard);
        ui->StopTimer(step);
        player.Finish();
        EXPECT_TRUE(player.typed);
        EXPECT_EQ(answer, c.answer);
    }
}

// The server panel's labels, laid out in dialog units of the labels' own font,
// hold their texts on one line.
TEST_F(GtkUiServicesTest, DialogUnitsHoldThePanelsTextsInTheLabelsFont) {
    const platform::Size units = ui->DialogBaseUnits();
    const struct {
        const char* text;
        int widthUnits;
    } cases[] = {{"[注销]", 22}, {"您当前所在的区服 :", 71}, {"选择其他服务器 :", 62}};
    for (const auto& c : cases) {
        GtkWidget* label = g_object_ref_sink(gtk_label_new(c.text));
        GtkRequisition natural{};
        gtk_widget_get_preferred_size(label, nullptr, &natural);
        g_object_unref(label);
        EXPECT_LE(natural.width, (c.widthUnits * units.width + 2) / 4) << c.text;
        EXPECT_LE(natural.height, (8 * units.height + 4) / 8) << c.text;
    }
}

// Posted from another thread, delivered on this one, in order; a window that
// has gone gets nothing.
TEST_F(GtkUiServicesTest, PostedMessagesArriveOnTheUserInterfaceThreadInOrder) {
    Recorder alive;
    Recorder gone;
    auto target = Popup(alive);
    auto doomed = Popup(gone, 400);
    const platform::WindowId doomedId = doomed->Id();
    doomed.reset();
    std::vector<std::thread::id> threads;
    alive.postedHook = [&](unsigned) { threads.push_back(std::this_thread::get_id()); };

    std::thread poster([&] {
        for (unsigned i = 1; i <= 50; ++i) ui->PostWindowMessage(target->Id(), 0x400 + i, i);
        ui->PostWindowMessage(doomedId, 0x400, 0);
    });
    poster.join();
    ASSERT_TRUE(PumpUntil([&] { return alive.posted.size() == 50; }));
    Pump(50);
    for (unsigned i = 1; i <= 50; ++i) EXPECT_EQ(alive.posted[i - 1], std::make_pair(0x400 + i, std::uintptr_t{i}));
    for (const std::thread::id& id : threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_TRUE(gone.posted.empty());

    // Posted to a window that goes before the message is delivered: nothing.
    ui->PostWindowMessage(target->Id(), 0x999, 0);
    target.reset();
    Pump(50);
    EXPECT_EQ(alive.posted.size(), 50u);
}

TEST_F(GtkUiServicesTest, TimersTickUntilStoppedEvenFromTheirOwnTick) {
    int ticks = 0;
    int timer = 0;
    timer = ui->StartTimer(10, [&] {
        if (++ticks == 3) ui->StopTimer(timer);
    });
    ASSERT_GT(timer, 0);
    ASSERT_TRUE(PumpUntil([&] { return ticks == 3; }));
    Pump(80);
    EXPECT_EQ(ticks, 3);
    // An id that is not ours stops nothing of ours (nor anything else).
    int other = 0;
    const int running = ui->StartTimer(10, [&] { ++other; });
    ui->StopTimer(running + 1000);
    EXPECT_TRUE(PumpUntil([&] { return other >= 2; }));
    ui->StopTimer(running);
}

// RunModal returns when EndModal ends its window's run; runs nest; a window
// that goes ends its run; EndModal before the run makes the run end at once.
TEST_F(GtkUiServicesTest, ModalRunsNestAndEnd) {
    Recorder outerEvents;
    Recorder innerEvents;
    auto outer = Popup(outerEvents);
    auto inner = Popup(innerEvents, 400);
    std::vector<std::string> order;
    ui->StartTimer(20, [&, step = 0]() mutable {
        ++step;
        if (step == 1) {
            order.push_back("inner starts");
            ui->RunModal(*inner);
            order.push_back("inner ended");
        } else if (step == 2) {
            // Ending the outer run while the inner one runs: the outer waits for it.
            ui->EndModal(*outer);
            ui->EndModal(*inner);
        }
    });
    ui->RunModal(*outer);
    order.push_back("outer ended");
    EXPECT_EQ(order, (std::vector<std::string>{"inner starts", "inner ended", "outer ended"}));

    ui->EndModal(*inner);
    const gint64 before = g_get_monotonic_time();
    ui->RunModal(*inner);
    EXPECT_LT(g_get_monotonic_time() - before, 500000);

    ui->StartTimer(20, [&] { inner.reset(); });
    ui->RunModal(*inner);
    EXPECT_FALSE(inner);
}

TEST_F(GtkUiServicesTest, HotKeyReachesItsWindowUntilUnregistered) {
    Recorder events;
    auto window = Popup(events);
    ASSERT_TRUE(ui->RegisterHotKey(window->Id(), 7, platform::HotKeyModifier::kAlt, 'D'));
    EXPECT_FALSE(ui->RegisterHotKey(window->Id(), 8, platform::HotKeyModifier::kAlt, 'D'));  // taken
    ASSERT_TRUE(Xdotool("key alt+d"));
    ASSERT_TRUE(PumpUntil([&] { return !events.hotKeys.empty(); }));
    EXPECT_EQ(events.hotKeys, std::vector<int>{7});
    ui->UnregisterHotKey(window->Id(), 7);
    ASSERT_TRUE(Xdotool("key alt+d"));
    Pump(100);
    EXPECT_EQ(events.hotKeys.size(), 1u);
    EXPECT_EQ(platform::gtk::GtkUi::Accelerator(platform::HotKeyModifier::kAlt, 'D'), "<Alt>d");
    EXPECT_EQ(platform::gtk::GtkUi::Accelerator(0, 0x7B), "F12");
    EXPECT_EQ(platform::gtk::GtkUi::Accelerator(platform::HotKeyModifier::kAlt, 0x0D), "");
}

// The tray icon's clicks arrive as the mouse messages the behaviour knows;
// the owner may remove the icon from its own handler.
TEST_F(GtkUiServicesTest, TrayIconClicksReachTheOwner) {
    Recorder events;
    auto window = Popup(events);
    ASSERT_TRUE(ui->AddTrayIcon(window->Id(), 128, "\xE6\xB8\xB8\xE6\x88\x8F"));
    EXPECT_FALSE(ui->AddTrayIcon(window->Id(), 128, "again"));
    GObject* icon = ui->TrayIconObject(window->Id(), 128);
    ASSERT_NE(icon, nullptr);
    g_signal_emit_by_name(icon, "popup-menu", 3u, 0u);
    events.postedHook = nullptr;
    platform::gtk::GtkUi& gtkUi = *ui;
    const platform::WindowId owner = window->Id();
    g_signal_emit_by_name(icon, "activate");
    EXPECT_EQ(events.trays, (std::vector<std::pair<int, unsigned>>{{128, 0x205u}, {128, 0x202u}}));
    gtkUi.RemoveTrayIcon(owner, 128);
    EXPECT_EQ(ui->TrayIconObject(owner, 128), nullptr);
    Pump(20);
}

}  // namespace
