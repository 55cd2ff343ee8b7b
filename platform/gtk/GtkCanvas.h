#pragma once

#include <gtk/gtk.h>

#include "platform/Canvas.h"
#include "platform/System.h"

namespace platform::gtk {

// The behaviour's drawing operations on a cairo context, in the coordinates it
// is set up with (a window's client area). Texts come in the skin's code page.
class GtkCanvas : public Canvas {
public:
    // fontWidget: whose font texts are drawn in (null: the default sans font).
    GtkCanvas(cairo_t* cr, TextCodec& codec, GtkWidget* fontWidget);

    void DrawPicture(const Picture& picture, const Rect& destination, DrawMode mode) override;
    void BlendPicture(const Picture& picture, const Rect& destination) override;
    void FillRect(const Rect& rect, Color color) override;
    void FillSystemColor(const Rect& rect, SystemColor color) override;
    void DrawText(const std::string& text, const Rect& rect, Color color, unsigned format) override;
    Color GetSystemColor(SystemColor color) override;
    void DrawEdge(const Rect& rect, bool raised) override;
    void DrawFocusRect(const Rect& rect) override;

    // Text layout flags beyond the portable ones, with their Windows values.
    static constexpr unsigned kRight = 0x02;
    static constexpr unsigned kBottom = 0x08;

private:
    void ClipTo(const Rect& rect);

    cairo_t* m_cr;
    TextCodec& m_codec;
    GtkWidget* m_fontWidget;
};

}  // namespace platform::gtk
