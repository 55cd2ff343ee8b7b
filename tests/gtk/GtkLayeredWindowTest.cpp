#include <gtest/gtest.h>

#include "GtkUiFixture.h"

namespace {

using gtktest::GtkUiTest;
using gtktest::Recorder;
using platform::MouseAction;
using platform::Rect;

// 200 x 100: the left half opaque blue, the right half fully transparent, a
// half-transparent green band at the bottom of the left half.
Picture HalfPicture() {
    Picture picture;
    picture.width = 200;
    picture.height = 100;
    picture.pixels.assign(picture.Area(), 0);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            picture.pixels[static_cast<std::size_t>(y) * 200 + x] = y < 80 ? 0xFF0000FFu : 0x8000FF00u;
        }
        for (int x = 100; x < 200; ++x) picture.pixels[static_cast<std::size_t>(y) * 200 + x] = 0x00FF0000u;
    }
    return picture;
}

class GtkLayeredWindowTest : public GtkUiTest {};

TEST_F(GtkLayeredWindowTest, ShowsItsPixelsAndLetsClicksThroughWhereTransparent) {
    int backdropPresses = 0;
    Backdrop(Rect::FromSize(0, 0, 400, 300), 0xFF0000, &backdropPresses);
    Settle();

    Recorder events;
    platform::TopLevelSpec spec;
    spec.rect = Rect::FromSize(50, 60, 200, 100);
    auto window = ui->CreateLayeredWindow(spec, events);
    window->UpdateLayered(HalfPicture());
    Settle();
    SaveScreen("layered-window.png");

    EXPECT_EQ(PixelOnceShown(60, 70, 0x0000FFu), 0x0000FFu);  // opaque: the picture's own colour
    EXPECT_EQ(PixelOnceShown(20, 20, 0xFF0000u), 0xFF0000u);  // outside: the backdrop
    // Transparent pixels show the backdrop where a compositor runs and black
    // where none does; never the picture's colour.
    const unsigned through = ScreenPixel(200, 70);
    EXPECT_TRUE(through == 0xFF0000u || through == 0x000000u) << std::hex << through;
    // Half-transparent green: half of full green over half of what is below.
    const unsigned band = ScreenPixel(60, 150);
    EXPECT_NEAR(static_cast<int>(band >> 16), static_cast<int>(through >> 16) / 2, 2) << std::hex << band;
    EXPECT_NEAR(static_cast<int>((band >> 8) & 0xFF), 128, 2) << std::hex << band;

    // A click on an opaque pixel is the window's; on a transparent one, the backdrop's.
    ASSERT_TRUE(Xdotool("mousemove 70 80 click 1"));
    ASSERT_TRUE(PumpUntil([&] { return events.CountMice(MouseAction::Up) == 1; }));
    for (const platform::MouseEvent& e : events.mice) {
        if (e.action == MouseAction::Down) {
            EXPECT_EQ(e.point, (platform::Point{20, 20}));
        }
    }
    EXPECT_EQ(events.CountMice(MouseAction::Down), 1);
    EXPECT_EQ(backdropPresses, 0);
    ASSERT_TRUE(Xdotool("mousemove 220 80 click 1"));
    EXPECT_TRUE(PumpUntil([&] { return backdropPresses == 1; }));
    EXPECT_EQ(events.CountMice(MouseAction::Down), 1);
}

// The window follows the pointer from the press, and the behaviour's
// OnMoving keeps it where it says at every step (here: x never below 100).
TEST_F(GtkLayeredWindowTest, MoveDragFollowsThePointerWithinWhatOnMovingAllows) {
    Recorder events;
    platform::TopLevelSpec spec;
    spec.rect = Rect::FromSize(300, 300, 200, 100);
    auto window = ui->CreateLayeredWindow(spec, events);
    platform::LayeredWindow& layered = *window;
    events.mouse = [&](const platform::MouseEvent& e) {
        if (e.action == MouseAction::Down) layered.BeginMoveDrag();
    };
    events.moving = [](Rect& r) {
        if (r.left < 100) {
            r.right += 100 - r.left;
            r.left = 100;
        }
    };
    window->UpdateLayered(HalfPicture());
    Settle();

    ASSERT_TRUE(Xdotool("mousemove 320 320 mousedown 1 mousemove 340 330 mousemove 400 360"));
    ASSERT_TRUE(PumpUntil([&] { return window->GetRect().left == 380; }));
    EXPECT_EQ(window->GetRect(), Rect::FromSize(380, 340, 200, 100));
    ASSERT_TRUE(Xdotool("mousemove 30 200 mouseup 1"));
    ASSERT_TRUE(PumpUntil([&] { return window->GetRect().left == 100; }));
    EXPECT_EQ(window->GetRect(), Rect::FromSize(100, 180, 200, 100));
    ASSERT_FALSE(events.moves.empty());
    EXPECT_EQ(events.moves.back(), (platform::Point{100, 180}));
    // The press started a move, so the window sees no release of its own.
    Settle();
    EXPECT_EQ(events.CountMice(MouseAction::Up), 0);
    // The window system has the window where the behaviour was told it is.
    EXPECT_EQ(PixelOnceShown(110, 190, 0x0000FFu), 0x0000FFu);
}

}  // namespace
