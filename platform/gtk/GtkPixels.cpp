/*
 * Turns pictures, whose pixels are 32-bit words with alpha in the top byte, then red, green and
 * blue, into cairo surfaces, pixbufs and regions. Cairo wants premultiplied colour in whole words
 * and a pixbuf wants straight colour in single bytes, so each has its own copy loop. The regions
 * that depend on pixels are built row by row through one shared run scan.
 */
#include "platform/gtk/GtkPixels.h"

#include <cstdint>
#include <cstring>

namespace platform::gtk {

namespace {

// Scales each colour by alpha and rounds to nearest: colour 101 at alpha 128 gives (12928 + 127) /
// 255 = 51. Cairo needs no colour above its alpha, and this rounding keeps that.
std::uint32_t Premultiply(std::uint32_t argb) {
    const std::uint32_t a = argb >> 24;
    if (a == 255) return argb;
    if (a == 0) return 0;
    auto scale = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (scale((argb >> 16) & 0xFF) << 16) | (scale((argb >> 8) & 0xFF) << 8) | scale(argb & 0xFF);
}

// Adds the runs of one row where `inside` holds.
template <class Inside>
void AddRowRuns(cairo_region_t* region, int y, int width, Inside inside) {
    // Runs are half-open: if only x = 2, 3 and 4 are inside, start is 2, x stops at 5 and the
    // rectangle is 3 wide. Joining whole runs takes far fewer region unions than joining single
    // pixels.
    int x = 0;
    while (x < width) {
        if (!inside(x)) {
            ++x;
            continue;
        }
        const int start = x;
        while (x < width && inside(x)) ++x;
        const cairo_rectangle_int_t run{start, y, x - start, 1};
        cairo_region_union_rectangle(region, &run);
    }
}

}  // namespace

cairo_surface_t* PictureSurface(const Picture& picture, bool opaque) {
    // An invalid picture gives an empty surface instead of null, so the caller destroys the result
    // in the same way.
    if (!picture.IsValid()) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height);
    // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards;
    // without the latter it may go on using cached contents.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < picture.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t pixel = picture.At(x, y);
            row[x] = opaque ? (pixel | 0xFF000000u) : Premultiply(pixel);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

GdkPixbuf* PicturePixbuf(const Picture& picture) {
    // A pixbuf cannot have zero size, so an invalid picture becomes a single transparent pixel.
    const int width = picture.IsValid() ? picture.width : 1;
    const int height = picture.IsValid() ? picture.height : 1;
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    gdk_pixbuf_fill(pixbuf, 0);
    if (!picture.IsValid()) return pixbuf;
    guchar* data = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < height; ++y) {
        guchar* row = data + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = picture.At(x, y);
            // The casts keep the low 8 bits: 0x80FF4020 is stored as the bytes FF, 40, 20, 80.
            row[x * 4 + 0] = static_cast<guchar>(pixel >> 16);
            row[x * 4 + 1] = static_cast<guchar>(pixel >> 8);
            row[x * 4 + 2] = static_cast<guchar>(pixel);
            row[x * 4 + 3] = static_cast<guchar>(pixel >> 24);
        }
    }
    return pixbuf;
}

cairo_region_t* AlphaRegion(const Picture& picture) {
    cairo_region_t* region = cairo_region_create();
    if (!picture.IsValid()) return region;
    for (int y = 0; y < picture.height; ++y) {
        AddRowRuns(region, y, picture.width, [&](int x) { return (picture.At(x, y) >> 24) != 0; });
    }
    return region;
}

cairo_region_t* RectsRegion(const std::vector<Rect>& rects) {
    cairo_region_t* region = cairo_region_create();
    for (const Rect& r : rects) {
        if (r.Width() <= 0 || r.Height() <= 0) continue;
        const cairo_rectangle_int_t rect{r.left, r.top, r.Width(), r.Height()};
        cairo_region_union_rectangle(region, &rect);
    }
    return region;
}

// Works in place on an image surface. The key has red in its low byte and cairo has blue there, so
// key 0x00112233 is looked for as pixel 0xFF332211.
cairo_region_t* ApplyColorKey(cairo_surface_t* surface, Color key) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    // The key as cairo's opaque ARGB pixel.
    const std::uint32_t keyPixel = 0xFF000000u | ((key & 0xFFu) << 16) | (key & 0xFF00u) | ((key >> 16) & 0xFFu);
    cairo_region_t* region = cairo_region_create();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            // The whole word is compared, so a translucent pixel of the key's colour stays. The
            // run scan below relies on this row being rewritten already.
            if (row[x] == keyPixel) row[x] = 0;
        }
        AddRowRuns(region, y, width, [row](int x) { return (row[x] >> 24) != 0; });
    }
    cairo_surface_mark_dirty(surface);
    return region;
}

void SetSourceColor(cairo_t* cr, Color color) {
    cairo_set_source_rgb(cr, (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, ((color >> 16) & 0xFF) / 255.0);
}

}  // namespace platform::gtk
