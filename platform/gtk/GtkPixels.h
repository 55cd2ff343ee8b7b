#pragma once

#include <gtk/gtk.h>

#include <vector>

#include "base/Picture.h"
#include "platform/Geometry.h"

// Conversions between the behaviour's pictures and regions and what cairo,
// GdkPixbuf and GDK take.
namespace platform::gtk {

// A cairo ARGB32 surface of the picture (premultiplied, as cairo wants it);
// opaque: alpha is ignored, as a plain copy onto a window ignores it. The
// caller destroys it.
cairo_surface_t* PictureSurface(const Picture& picture, bool opaque);
// A non-premultiplied RGBA pixbuf of the picture; the caller unrefs it.
GdkPixbuf* PicturePixbuf(const Picture& picture);
// The pixels whose alpha is above 0, as row runs; the caller destroys it.
cairo_region_t* AlphaRegion(const Picture& picture);
// The union of rectangles; the caller destroys it.
cairo_region_t* RectsRegion(const std::vector<Rect>& rects);
// Makes the opaque pixels of exactly `key` (0x00BBGGRR) fully transparent and
// returns the pixels that stay (alpha above 0); the caller destroys it.
cairo_region_t* ApplyColorKey(cairo_surface_t* surface, Color key);
// The cairo colour components of a GDI colour reference.
void SetSourceColor(cairo_t* cr, Color color);

}  // namespace platform::gtk
