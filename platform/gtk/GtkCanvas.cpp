/*
 * Draws pictures, fills, texts and borders onto a borrowed cairo context. Each operation changes
 * the operator, clip or source only between a save and a restore, so nothing carries over to the
 * next one. Fills by system colour and the 3-D borders all end in FillRect, which skips empty
 * rectangles. Pictures are wrapped in a cairo surface for the length of one call, and texts go
 * through the codec to UTF-8 before Pango lays them out.
 */
#include "platform/gtk/GtkCanvas.h"

#include <algorithm>

#include "platform/gtk/GtkPixels.h"
#include "platform/gtk/GObjectOwner.h"

namespace platform::gtk {

namespace {

// The classic 3-D theme colours (0x00BBGGRR).
constexpr Color kLight = 0x00E3E3E3;
constexpr Color kShadow = 0x00A0A0A0;
constexpr Color kDarkShadow = 0x00696969;
constexpr Color kHighlight = 0x00FFFFFF;

// A surface of the picture that lives as long as this object.
class Surface {
public:
    Surface(const Picture& picture, bool opaque) : m_surface(PictureSurface(picture, opaque)) {}
    // Gives up this object's reference only; cairo counts references, so a pattern made from the
    // surface holds its own.
    ~Surface() { cairo_surface_destroy(m_surface); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    cairo_surface_t* Get() const { return m_surface; }

private:
    cairo_surface_t* m_surface;
};

}  // namespace

GtkCanvas::GtkCanvas(cairo_t* cr, TextCodec& codec, GtkWidget* fontWidget)
    : m_cr(cr), m_codec(codec), m_fontWidget(fontWidget) {}

// Cairo intersects the new clip with the current one, so a clip can only shrink: callers save the
// context first and restore it to get the old clip back.
void GtkCanvas::ClipTo(const Rect& rect) {
    cairo_rectangle(m_cr, rect.left, rect.top, rect.Width(), rect.Height());
    cairo_clip(m_cr);
}

// A copy replaces the pixels and ignores the picture's alpha, as a plain copy
// onto a window does.
void GtkCanvas::DrawPicture(const Picture& picture, const Rect& destination, DrawMode mode) {
    // An empty destination must stop here, since the stretch below divides by its width and
    // height.
    if (!picture.IsValid() || destination.Width() <= 0 || destination.Height() <= 0) return;
    const Surface surface(picture, true);
    cairo_save(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface.Get());
    cairo_matrix_t matrix;
    switch (mode) {
        case DrawMode::Copy:
            // Only where the picture is: the rest of the destination stays.
            ClipTo(Rect::FromSize(destination.left, destination.top, std::min(picture.width, destination.Width()),
                                  std::min(picture.height, destination.Height())));
            // A pattern's matrix maps canvas coordinates to picture pixels, hence the minus signs:
            // with destination.left 30, canvas x 30 reads picture column 0.
            cairo_matrix_init_translate(&matrix, -destination.left, -destination.top);
            break;
        case DrawMode::Stretch:
            ClipTo(destination);
            // The scale is picture size over destination size, and the translation added next is
            // applied to a point first. A picture 10 wide in a destination 40 wide scales by 0.25,
            // so the point 20 right of the destination's left edge reads column 5.
            cairo_matrix_init_scale(&matrix, static_cast<double>(picture.width) / destination.Width(),
                                    static_cast<double>(picture.height) / destination.Height());
            cairo_matrix_translate(&matrix, -destination.left, -destination.top);
            // Samples at the border repeat the edge pixel instead of mixing in transparency, and
            // the nearest filter takes whole source pixels without blending neighbours.
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
            cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
            break;
        case DrawMode::Tile:
            ClipTo(destination);
            cairo_matrix_init_translate(&matrix, -destination.left, -destination.top);
            // The translation puts the first tile's corner at the destination's corner, so the
            // pattern does not depend on where the canvas begins.
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
            break;
    }
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_set_source(m_cr, pattern);
    cairo_paint(m_cr);
    cairo_pattern_destroy(pattern);
    cairo_restore(m_cr);
}

// The picture keeps its own size: the clip cuts off what exceeds the destination, and where the
// picture is smaller, the transparent surroundings leave the canvas as it was.
void GtkCanvas::BlendPicture(const Picture& picture, const Rect& destination) {
    if (!picture.IsValid()) return;
    const Surface surface(picture, false);
    cairo_save(m_cr);
    ClipTo(destination);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_surface(m_cr, surface.Get(), destination.left, destination.top);
    cairo_paint(m_cr);
    cairo_restore(m_cr);
}

void GtkCanvas::FillRect(const Rect& rect, Color color) {
    if (rect.Width() <= 0 || rect.Height() <= 0) return;
    cairo_save(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
    SetSourceColor(m_cr, color);
    cairo_rectangle(m_cr, rect.left, rect.top, rect.Width(), rect.Height());
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

void GtkCanvas::FillSystemColor(const Rect& rect, SystemColor color) { FillRect(rect, GetSystemColor(color)); }

Color GtkCanvas::GetSystemColor(SystemColor color) {
    switch (color) {
        case SystemColor::ButtonFace: return 0x00F0F0F0;
        case SystemColor::ButtonText: return 0x00000000;
        case SystemColor::GrayText: return 0x006D6D6D;
        case SystemColor::ButtonHighlight: return kHighlight;
    }
    return 0;
}

void GtkCanvas::DrawText(const std::string& text, const Rect& rect, Color color, unsigned format) {
    if (text.empty() || rect.Width() <= 0 || rect.Height() <= 0) return;
    const std::string utf8 = m_codec.AnsiToUtf8(text);
    GObjectOwner<PangoLayout> owned(m_fontWidget ? gtk_widget_create_pango_layout(m_fontWidget, nullptr)
                                                 : pango_cairo_create_layout(m_cr));
    PangoLayout* layout = owned.get();
    // A layout made from a widget already carries that widget's font; one made from the bare
    // context needs a font set here.
    if (!m_fontWidget) {
        PangoFontDescription* font = pango_font_description_from_string("Sans 9");
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
    }
    // In single paragraph mode a line break in the text no longer starts a new line.
    const bool singleLine = (format & TextFormat::kSingleLine) != 0;
    pango_layout_set_single_paragraph_mode(layout, singleLine);
    pango_layout_set_text(layout, utf8.c_str(), -1);
    if (format & TextFormat::kCenter) {
        // No layout width is set, so the alignment only places shorter lines against the widest
        // one; the block as a whole is placed by x below. Centre wins when both flags are given.
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    } else if (format & kRight) {
        pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
    }
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    int x = rect.left;
    if (format & TextFormat::kCenter) {
        // For a rectangle 100 wide and a text 60 wide, centring shifts by 20 and right alignment
        // by 40. A text 140 wide gets -20 when centred, and the clip then cuts it on both sides.
        x += (rect.Width() - width) / 2;
    } else if (format & kRight) {
        x += rect.Width() - width;
    }
    int y = rect.top;
    // Vertical placement applies to single lines only, as on Windows.
    if (singleLine && (format & TextFormat::kVCenter)) {
        y += (rect.Height() - height) / 2;
    } else if (singleLine && (format & kBottom)) {
        y += rect.Height() - height;
    }
    cairo_save(m_cr);
    ClipTo(rect);
    SetSourceColor(m_cr, color);
    cairo_move_to(m_cr, x, y);
    pango_cairo_show_layout(m_cr, layout);
    cairo_restore(m_cr);
}

// Two-pixel 3-D border: raised is light above and left, sunken the reverse.
void GtkCanvas::DrawEdge(const Rect& r, bool raised) {
    if (r.Width() < 2 || r.Height() < 2) return;
    auto frame = [this](const Rect& f, Color topLeft, Color bottomRight) {
        // The top and left lines stop one pixel short, so the bottom and right lines own the top
        // right and bottom left corners. In a 10 by 10 frame the top line covers columns 0 to 8
        // and the right line all of column 9.
        FillRect({f.left, f.top, f.right - 1, f.top + 1}, topLeft);
        FillRect({f.left, f.top, f.left + 1, f.bottom - 1}, topLeft);
        FillRect({f.left, f.bottom - 1, f.right, f.bottom}, bottomRight);
        FillRect({f.right - 1, f.top, f.right, f.bottom}, bottomRight);
    };
    const Rect inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    if (raised) {
        frame(r, kLight, kDarkShadow);
        frame(inner, kHighlight, kShadow);
    } else {
        frame(r, kShadow, kHighlight);
        frame(inner, kDarkShadow, kLight);
    }
}

// A dotted frame that inverts what is below it, so that it shows on any
// background and a second call takes it away.
void GtkCanvas::DrawFocusRect(const Rect& r) {
    if (r.Width() <= 0 || r.Height() <= 0) return;
    cairo_save(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_DIFFERENCE);
    // The difference of white and a channel value is its inverse: 0.2 becomes 0.8, and the same
    // step again gives 0.2.
    cairo_set_source_rgb(m_cr, 1, 1, 1);
    for (int x = r.left; x < r.right; x += 2) {
        cairo_rectangle(m_cr, x, r.top, 1, 1);
        if (r.Height() > 1) cairo_rectangle(m_cr, x, r.bottom - 1, 1, 1);
    }
    // Starts two rows down to keep the dots' spacing from the top left corner, and ends before the
    // bottom row, which the first loop has dotted.
    for (int y = r.top + 2; y < r.bottom - 1; y += 2) {
        cairo_rectangle(m_cr, r.left, y, 1, 1);
        if (r.Width() > 1) cairo_rectangle(m_cr, r.right - 1, y, 1, 1);
    }
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

}  // namespace platform::gtk
