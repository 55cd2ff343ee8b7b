#include <gtest/gtest.h>

#include "GtkUiFixture.h"

namespace {

using gtktest::GtkUiTest;
using gtktest::Recorder;
using platform::HitTest::kBottomRight;
using platform::HitTest::kCaption;
using platform::HitTest::kClient;
using platform::HitTest::kRight;
using platform::MouseAction;
using platform::Rect;

// A frame like the game window's: a 20-pixel caption band, a 6-pixel sizing
// border on the right and a corner at the bottom right; at least 150 x 100.
class GtkPopupWindowTest : public GtkUiTest {
protected:
    void SetUp() override {
        GtkUiTest::SetUp();
        if (!ui) return;
        events.hitTest = [this](platform::Point p) {
            const Rect r = window->GetRect();
            if (p.x >= r.right - 6 && p.y >= r.bottom - 6) return kBottomRight;
            if (p.x >= r.right - 6) return kRight;
            if (p.y < r.top + 20) return kCaption;
            return kClient;
        };
        events.sizing = [](Rect& r) {
            if (r.Width() < 150) r.right = r.left + 150;
            if (r.Height() < 100) r.bottom = r.top + 100;
        };
        platform::TopLevelSpec spec;
        spec.rect = Rect::FromSize(200, 200, 300, 200);
        window = ui->CreatePopupWindow(spec, events);
        Settle();
    }
    void TearDown() override {
        window.reset();
        GtkUiTest::TearDown();
    }

    Recorder events;
    std::unique_ptr<platform::TopWindow> window;
};

TEST_F(GtkPopupWindowTest, CaptionDragMovesAndBorderDragResizesNoSmallerThanOnSizingAllows) {
    // Slowly, as a hand would: the move is the window system's once it starts.
    ASSERT_TRUE(Xdotool("mousemove 300 210 mousedown 1 sleep 0.1 mousemove 310 215 sleep 0.2 mousemove 350 260 "
                        "sleep 0.2 mouseup 1"));
    ASSERT_TRUE(PumpUntil([&] { return window->GetRect().left == 250; }));
    EXPECT_EQ(window->GetRect(), Rect::FromSize(250, 250, 300, 200));
    EXPECT_EQ(events.moves.back(), (platform::Point{250, 250}));
    EXPECT_EQ(events.CountMice(MouseAction::Down), 0);  // the caption is not client area

    // The right border: wider, then far too narrow (held at 150).
    ASSERT_TRUE(Xdotool("mousemove 547 350 mousedown 1 sleep 0.2 mousemove 600 350 sleep 0.1 mousemove 647 350 "
                        "sleep 0.2 mouseup 1"));
    ASSERT_TRUE(PumpUntil([&] { return window->GetRect().Width() == 400; }));
    EXPECT_EQ(events.sizes.back(), (platform::Size{400, 200}));
    ASSERT_TRUE(Xdotool("mousemove 647 350 mousedown 1 sleep 0.2 mousemove 500 350 sleep 0.1 mousemove 300 350 "
                        "sleep 0.2 mouseup 1"));
    ASSERT_TRUE(PumpUntil([&] { return window->GetRect().Width() == 150; }));
    EXPECT_EQ(window->GetRect(), Rect::FromSize(250, 250, 150, 200));

    // The behaviour may still make it smaller itself.
    window->SetRect(Rect::FromSize(250, 250, 120, 80));
    Settle();
    EXPECT_EQ(window->GetRect(), Rect::FromSize(250, 250, 120, 80));
}

TEST_F(GtkPopupWindowTest, ClientClicksCursorsAndCaptionDoubleClick) {
    ASSERT_TRUE(Xdotool("mousemove 300 300 click 1"));
    ASSERT_TRUE(PumpUntil([&] { return events.CountMice(MouseAction::Up) == 1; }));
    for (const platform::MouseEvent& e : events.mice) {
        if (e.action == MouseAction::Down) {
            EXPECT_EQ(e.point, (platform::Point{100, 100}));
        }
    }
    // Client input passes the window's pre-translation first, in screen coordinates.
    ASSERT_FALSE(events.preMice.empty());
    bool sawDown = false;
    for (const platform::MouseEvent& e : events.preMice) {
        if (e.action == MouseAction::Down) sawDown = e.point == platform::Point{300, 300};
    }
    EXPECT_TRUE(sawDown);

    events.cursorQueries.clear();
    ASSERT_TRUE(Xdotool("mousemove 497 300"));
    ASSERT_TRUE(PumpUntil([&] { return !events.cursorQueries.empty(); }));
    EXPECT_EQ(events.cursorQueries.back(), kRight);

    ASSERT_TRUE(Xdotool("mousemove 300 210 click --repeat 2 --delay 80 1"));
    ASSERT_TRUE(PumpUntil([&] { return !events.nonClientDoubleClicks.empty(); }));
    EXPECT_EQ(events.nonClientDoubleClicks, std::vector<int>{kCaption});
    Settle();
    EXPECT_EQ(window->GetRect(), Rect::FromSize(200, 200, 300, 200));  // a double click does not move it
}

// What the behaviour swallows in pre-translation never reaches the window.
TEST_F(GtkPopupWindowTest, SwallowedMouseAndKeysStopAtPreTranslation) {
    events.swallowMouse = true;
    ASSERT_TRUE(Xdotool("mousemove 300 300 click 1"));
    ASSERT_TRUE(PumpUntil([&] { return events.preMice.size() >= 2; }));
    Settle();
    EXPECT_TRUE(events.mice.empty());

    events.swallowMouse = false;
    window->SetFocus();
    Settle();
    ASSERT_TRUE(Xdotool("key F5"));
    ASSERT_TRUE(PumpUntil([&] { return !events.keys.empty(); }));
    EXPECT_EQ(events.preKeys, std::vector<int>{0x74});
    EXPECT_EQ(events.keys, std::vector<int>{0x74});
    events.swallowKeys = true;
    ASSERT_TRUE(Xdotool("key F6"));
    ASSERT_TRUE(PumpUntil([&] { return events.preKeys.size() == 2; }));
    Settle();
    EXPECT_EQ(events.keys, std::vector<int>{0x74});
}

}  // namespace
