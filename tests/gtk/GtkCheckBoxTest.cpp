#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "GtkUiFixture.h"

namespace {

using gtktest::GtkUiTest;
using gtktest::Recorder;
using platform::Rect;

bool SvgRendererLoaded() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("librsvg") != std::string::npos) return true;
    }
    return false;
}

class GtkCheckBoxTest : public GtkUiTest {
protected:
    // The spread of brightness (r + g + b) inside the box, its border left out:
    // a checked box shows a mark against its fill, an unchecked one is even.
    int InnerSpread(int left, int top) {
        int low = 255 * 3;
        int high = 0;
        for (int y = top + 3; y < top + 11; ++y) {
            for (int x = left + 3; x < left + 11; ++x) {
                const unsigned rgb = ScreenPixel(x, y);
                const int sum = static_cast<int>(((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF));
                low = std::min(low, sum);
                high = std::max(high, sum);
            }
        }
        return high - low;
    }
};

// The mark is drawn by the box itself: the icon theme's SVG tick would load
// an SVG renderer into the process. (ctest runs each test in a process of its own.)
TEST_F(GtkCheckBoxTest, ShowsItsMarkWithoutLoadingAnSvgRenderer) {
    Recorder events;
    platform::TopLevelSpec spec;
    spec.rect = Rect::FromSize(200, 200, 200, 100);
    auto window = ui->CreatePopupWindow(spec, events);
    platform::ChildSpec child;
    child.parent = window.get();
    child.rect = Rect::FromSize(20, 40, 120, 24);
    auto box = ui->CreateCheckBox(child);
    ASSERT_TRUE(box);
    box->SetText("start");
    Settle();
    const int boxLeft = 220;
    const int boxTop = 240 + (24 - 14) / 2;
    EXPECT_LT(InnerSpread(boxLeft, boxTop), 60);

    box->SetChecked(true);
    Settle();
    EXPECT_GT(InnerSpread(boxLeft, boxTop), 100);
    EXPECT_FALSE(SvgRendererLoaded());
    if (HasFailure()) SaveScreen("check-box");
}

}  // namespace
