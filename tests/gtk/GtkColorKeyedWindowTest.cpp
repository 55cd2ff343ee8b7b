/*
 * Checks on a live screen that a colour-keyed window lets the window below show and take clicks
 * wherever it is painted in its key colour, and that a skin button reports a click only if
 * released over itself. The fixture stacks two windows on the same rectangle, each reporting to
 * its own Recorder. The tests read screen pixels, send pointer input through xdotool and pump
 * events until the result arrives.
 */
#include <gtest/gtest.h>

#include "GtkUiFixture.h"
#include "platform/gtk/GtkPlatform.h"
#include "toolkit/CxSkinButton.h"

namespace {

using gtktest::GtkUiTest;
using gtktest::Recorder;
using platform::MouseAction;
using platform::Rect;

Picture Solid(int width, int height, std::uint32_t argb) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(picture.Area(), argb);
    return picture;
}

// The launcher's pair: an opaque layered window and, laid over it, the
// colour-keyed control layer (key: black) with one custom view.
class GtkColorKeyedWindowTest : public GtkUiTest {
protected:
    // The layer names the layered window as its owner, so it goes first. Both must go before the
    // base class tears down; left to the member destructors, they would outlive that step.
    void TearDown() override {
        layer.reset();
        layered.reset();
        GtkUiTest::TearDown();
    }
    void MakePair() {
        platform::TopLevelSpec spec;
        spec.rect = Rect::FromSize(100, 100, 300, 200);
        layered = ui->CreateLayeredWindow(spec, layeredEvents);
        layered->UpdateLayered(Solid(300, 200, 0xFF00FF00u));  // green
        // One spec serves both windows, so they share a rectangle; the owner can be filled in only
        // once the layered window exists.
        spec.owner = layered->Id();
        layerEvents.paint = [](platform::Canvas& canvas) {
            canvas.FillRect(Rect::FromSize(0, 0, 300, 200), 0x000000);   // the key: see-through
            canvas.FillRect(Rect::FromSize(200, 150, 50, 30), 0xFF0000);  // a blue patch (0x00BBGGRR)
        };
        layer = ui->CreateColorKeyedWindow(spec, 0x000000, layerEvents);
    }

    Recorder layeredEvents;
    Recorder layerEvents;
    std::unique_ptr<platform::LayeredWindow> layered;
    std::unique_ptr<platform::Window> layer;
};

TEST_F(GtkColorKeyedWindowTest, KeyColouredBackgroundShowsAndPassesInputToTheWindowBelow) {
    MakePair();
    Recorder viewEvents;
    viewEvents.paint = [](platform::Canvas& canvas) {
        canvas.FillRect(Rect::FromSize(0, 0, 60, 30), 0x0000FF);  // red, its right half key-coloured
        canvas.FillRect(Rect::FromSize(30, 0, 30, 30), 0x000000);
    };
    platform::ChildSpec child;
    child.parent = layer.get();
    child.rect = Rect::FromSize(20, 20, 60, 30);
    child.controlId = 42;
    auto view = ui->CreateCustomView(child, viewEvents);
    ASSERT_TRUE(view);
    Settle();
    SaveScreen("color-keyed-layer.png");

    // Less the origin (100, 100), the first probe is (50, 80), outside the view, and the second
    // (210, 160), inside the patch. The view starts at (120, 120) on screen, so the last two lie 5
    // and 45 pixels into its 60. Pixels read as 0xRRGGBB, whereas FillRect takes 0x00BBGGRR.
    EXPECT_EQ(PixelOnceShown(150, 180, 0x00FF00u), 0x00FF00u);  // key colour: the layered window shows
    EXPECT_EQ(PixelOnceShown(310, 260, 0x0000FFu), 0x0000FFu);  // painted, not the key: the layer shows
    EXPECT_EQ(PixelOnceShown(125, 125, 0xFF0000u), 0xFF0000u);  // the view's own pixels
    EXPECT_EQ(PixelOnceShown(165, 125, 0x00FF00u), 0x00FF00u);  // the view's key-coloured pixels

    ASSERT_TRUE(Xdotool("mousemove 150 180 click 1"));
    ASSERT_TRUE(PumpUntil([&] { return layeredEvents.CountMice(MouseAction::Down) == 1; }));
    EXPECT_EQ(layerEvents.CountMice(MouseAction::Down), 0);
    ASSERT_TRUE(Xdotool("mousemove 310 260 click 1"));
    ASSERT_TRUE(PumpUntil([&] { return layerEvents.CountMice(MouseAction::Down) == 1; }));
    ASSERT_TRUE(Xdotool("mousemove 130 130 click 1"));
    // Once Up has arrived the press is over too, so the counts below, still 1 from the earlier
    // clicks, show that neither window also got the view's press.
    ASSERT_TRUE(PumpUntil([&] { return viewEvents.CountMice(MouseAction::Up) == 1; }));
    EXPECT_EQ(layeredEvents.CountMice(MouseAction::Down), 1);
    EXPECT_EQ(layerEvents.CountMice(MouseAction::Down), 1);
}

// A skin button on the real backend: pressed, captured, released inside, it
// reports the click to its parent; dragged off before release, it does not.
TEST_F(GtkColorKeyedWindowTest, SkinButtonClickReachesTheParent) {
    platform::gtk::GtkPlatform platform;
    platform::TopLevelSpec spec;
    spec.rect = Rect::FromSize(100, 100, 300, 200);
    Recorder parentEvents;
    auto parent = platform.GetUi().CreatePopupWindow(spec, parentEvents);
    CxSkinButton button(platform);
    ASSERT_TRUE(button.Create(parent.get(), Rect::FromSize(10, 10, 80, 40), 203,
                              CxSkinButton::kStyleChild | CxSkinButton::kStyleVisible, "OK"));
    button.SetStateImages(std::make_unique<Picture>(Solid(80, 40, 0xFF3060C0u)),
                          std::make_unique<Picture>(Solid(80, 40, 0xFF102040u)), nullptr, nullptr, nullptr, nullptr, 0,
                          0, 0);
    Settle();
    EXPECT_EQ(PixelOnceShown(112, 112, 0x3060C0u), 0x3060C0u);

    ASSERT_TRUE(Xdotool("mousemove 130 125 mousedown 1"));
    // Press and release are sent apart so that capture and the pressed picture can be checked
    // while the button is held.
    ASSERT_TRUE(PumpUntil([&] { return button.GetWindow()->HasCapture(); }));
    Settle();
    EXPECT_EQ(PixelOnceShown(112, 112, 0x102040u), 0x102040u);  // the pressed look
    ASSERT_TRUE(Xdotool("mouseup 1"));
    ASSERT_TRUE(PumpUntil([&] { return parentEvents.commands.size() == 1; }));
    EXPECT_EQ(parentEvents.commands[0], 203);
    EXPECT_FALSE(button.GetWindow()->HasCapture());

    // (350, 250) is outside the button but still inside the parent, which reaches to (400, 300).
    // The extra pumping gives an unwanted command time to arrive; the count stays 1 from the first
    // click.
    ASSERT_TRUE(Xdotool("mousemove 130 125 mousedown 1 mousemove 350 250 mouseup 1"));
    Settle();
    Pump(100);
    EXPECT_EQ(parentEvents.commands.size(), 1u);
    EXPECT_FALSE(button.GetWindow()->IsUnderPointer());
}

}  // namespace
