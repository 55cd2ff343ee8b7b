#include "platform/gtk/GtkCanvas.h"

#include <gtest/gtest.h>

#include "platform/gtk/GtkTextCodec.h"

namespace {

using platform::DrawMode;
using platform::Rect;

// A 4 x 4 ARGB surface the canvas draws on, read back as 0xAARRGGBB
// (straight alpha for the opaque pixels the cases compare).
class GtkCanvasTest : public ::testing::Test {
protected:
    GtkCanvasTest() : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4)), cr(cairo_create(surface)) {
        cairo_set_source_rgb(cr, 1, 1, 1);  // white, opaque
        cairo_paint(cr);
    }
    ~GtkCanvasTest() override {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    std::uint32_t At(int x, int y) {
        cairo_surface_flush(surface);
        const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const std::uint32_t*>(row)[x];
    }

    cairo_surface_t* surface;
    cairo_t* cr;
    platform::gtk::GtkTextCodec codec{"UTF-8"};
    platform::gtk::GtkCanvas canvas{cr, codec, nullptr};
};

Picture TwoByTwo() {
    Picture p;
    p.width = 2;
    p.height = 2;
    // Red, half-transparent green, transparent blue, black.
    p.pixels = {0xFFFF0000u, 0x8000FF00u, 0x000000FFu, 0xFF000000u};
    return p;
}

TEST_F(GtkCanvasTest, DrawPictureCopiesPixelsIgnoringAlphaInEveryMode) {
    struct Case {
        DrawMode mode;
        Rect destination;
        int x, y;
        std::uint32_t expected;
    } cases[] = {
        {DrawMode::Copy, Rect::FromSize(1, 1, 3, 3), 1, 1, 0xFFFF0000u},
        {DrawMode::Copy, Rect::FromSize(1, 1, 3, 3), 2, 1, 0xFF00FF00u},  // alpha ignored
        {DrawMode::Copy, Rect::FromSize(1, 1, 3, 3), 1, 2, 0xFF0000FFu},
        {DrawMode::Copy, Rect::FromSize(1, 1, 3, 3), 3, 3, 0xFFFFFFFFu},  // beyond the picture: kept
        {DrawMode::Copy, Rect::FromSize(0, 0, 1, 1), 1, 0, 0xFFFFFFFFu},  // beyond the destination: kept
        {DrawMode::Stretch, Rect::FromSize(0, 0, 4, 4), 1, 1, 0xFFFF0000u},
        {DrawMode::Stretch, Rect::FromSize(0, 0, 4, 4), 3, 0, 0xFF00FF00u},
        {DrawMode::Stretch, Rect::FromSize(0, 0, 4, 4), 3, 3, 0xFF000000u},
        {DrawMode::Tile, Rect::FromSize(0, 0, 4, 4), 2, 2, 0xFFFF0000u},
        {DrawMode::Tile, Rect::FromSize(0, 0, 4, 4), 3, 2, 0xFF00FF00u},
        {DrawMode::Tile, Rect::FromSize(0, 0, 3, 4), 3, 2, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(c.mode) << " at " << c.x << "," << c.y);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        canvas.DrawPicture(TwoByTwo(), c.destination, c.mode);
        EXPECT_EQ(At(c.x, c.y), c.expected);
    }
}

TEST_F(GtkCanvasTest, BlendFillAndFocusRectangle) {
    canvas.BlendPicture(TwoByTwo(), Rect::FromSize(0, 0, 2, 2));
    EXPECT_EQ(At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(At(0, 1), 0xFFFFFFFFu);                // transparent: the white stays
    EXPECT_NEAR(static_cast<int>((At(1, 0) >> 16) & 0xFF), 127, 1);  // half green over white
    EXPECT_EQ(At(1, 0) & 0xFF00u, 0xFF00u);

    // Colour references are 0x00BBGGRR.
    canvas.FillRect(Rect::FromSize(2, 2, 2, 2), 0x00332211);
    EXPECT_EQ(At(3, 3), 0xFF112233u);
    EXPECT_EQ(At(1, 3), 0xFFFFFFFFu);

    // The focus frame inverts what is below; drawn twice, it is gone.
    canvas.DrawFocusRect(Rect::FromSize(0, 0, 4, 4));
    EXPECT_EQ(At(0, 0), 0xFF00FFFFu);
    canvas.DrawFocusRect(Rect::FromSize(0, 0, 4, 4));
    EXPECT_EQ(At(0, 0), 0xFFFF0000u);
}

}  // namespace
