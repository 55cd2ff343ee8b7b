/*
 * Draws pictures, fills, text, edges and focus rectangles on a GDI device context that the canvas
 * borrows and does not delete. Each picture call copies the pixels into a temporary DIB section,
 * selects it into a memory context through PictureDc and transfers it from there. The constructor
 * saves the context's state and the destructor restores it, so the context must outlive the
 * canvas. When a GDI object for a picture or a solid fill cannot be made, that drawing is left out
 * without a report.
 */
#include "platform/win32/GdiCanvas.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/GdiGuards.h"
#include "platform/win32/WideText.h"

namespace platform::win32 {

namespace {
RECT ToRect(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// The picture selected into a memory context for the length of one drawing call.
class PictureDc {
public:
    PictureDc(HDC target, const Picture& picture, bool premultiplied)
        : m_dc(::CreateCompatibleDC(target)),
          m_bitmap(CreatePictureBitmap(picture, premultiplied)),
          m_selected(m_dc.Get(), m_bitmap.Get()) {}
    // Null if the context, the bitmap or the selection failed, so callers need just this one test.
    HDC Get() const { return m_selected.IsSelected() ? m_dc.Get() : nullptr; }

private:
    // In this order: the bitmap is selected out before either goes.
    MemoryDc m_dc;
    GdiObject m_bitmap;
    SelectedObject m_selected;
};
}  // namespace

// The caller owns the returned bitmap and has to delete it; an invalid picture gives null.
HBITMAP CreatePictureBitmap(const Picture& picture, bool premultiplied) {
    if (!picture.IsValid()) return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;  // top-down, as the Picture's rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) return bitmap;
    auto* out = static_cast<std::uint32_t*>(bits);
    if (!premultiplied) {
        // One copy is enough for all rows: at 4 bytes a pixel, DIB rows are already aligned to 32
        // bits and have no padding.
        std::memcpy(out, picture.pixels.data(), picture.Area() * 4);
        return bitmap;
    }
    // Each colour is scaled by alpha / 255, rounded down, so it cannot exceed alpha. For
    // 0x80FF4000 alpha is 128, red 255 becomes 128, green 64 becomes 32 and blue stays 0, which
    // gives 0x80802000.
    for (std::size_t i = 0; i < picture.Area(); ++i) {
        const std::uint32_t p = picture.pixels[i];
        const std::uint32_t a = p >> 24;
        const std::uint32_t r = ((p >> 16) & 0xFF) * a / 255;
        const std::uint32_t g = ((p >> 8) & 0xFF) * a / 255;
        const std::uint32_t b = (p & 0xFF) * a / 255;
        out[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    return bitmap;
}

// SaveDC runs before the background mode changes, so the destructor's RestoreDC undoes that change
// along with those made by later drawing calls.
GdiCanvas::GdiCanvas(HDC dc) : m_dc(dc), m_savedState(::SaveDC(dc)) {
    ::SetBkMode(m_dc, TRANSPARENT);
}

GdiCanvas::~GdiCanvas() {
    // SaveDC returns 0 on failure, and then there is no state to go back to.
    if (m_savedState) ::RestoreDC(m_dc, m_savedState);
}

// The pixels are copied as they are, without blending: alpha does not make anything transparent
// here, unlike in BlendPicture.
void GdiCanvas::DrawPicture(const Picture& picture, const Rect& destination, DrawMode mode) {
    if (!picture.IsValid() || destination.Width() <= 0 || destination.Height() <= 0) return;
    PictureDc source(m_dc, picture, false);
    if (!source.Get()) return;
    const int w = destination.Width();
    const int h = destination.Height();
    switch (mode) {
        // Nothing is scaled: a 16 by 16 picture in a 10 by 40 destination covers 10 by 16, and the
        // rest keeps what it showed.
        case DrawMode::Copy:
            ::BitBlt(m_dc, destination.left, destination.top, std::min(w, picture.width),
                     std::min(h, picture.height), source.Get(), 0, 0, SRCCOPY);
            break;
        // COLORONCOLOR drops or repeats whole pixels instead of averaging them.
        case DrawMode::Stretch:
            ::SetStretchBltMode(m_dc, COLORONCOLOR);
            ::StretchBlt(m_dc, destination.left, destination.top, w, h, source.Get(), 0, 0, picture.width,
                         picture.height, SRCCOPY);
            break;
        // The last column and row are cut to what remains: with a width of 100 and a picture 32
        // wide, tiles start at 0, 32, 64 and 96, the last one 4 wide.
        case DrawMode::Tile:
            for (int y = 0; y < h; y += picture.height) {
                for (int x = 0; x < w; x += picture.width) {
                    ::BitBlt(m_dc, destination.left + x, destination.top + y, std::min(picture.width, w - x),
                             std::min(picture.height, h - y), source.Get(), 0, 0, SRCCOPY);
                }
            }
            break;
    }
}

void GdiCanvas::BlendPicture(const Picture& picture, const Rect& destination) {
    if (!picture.IsValid() || destination.Width() <= 0 || destination.Height() <= 0) return;
    PictureDc source(m_dc, picture, true);
    if (!source.Get()) return;
    // The constant alpha of 255 leaves the blending to each pixel's own alpha; AC_SRC_ALPHA
    // requires the premultiplied colours asked for above. The picture is scaled to the
    // destination.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // gdi32's own entry, which msimg32's AlphaBlend forwards to: gdi32 is a known DLL.
    ::GdiAlphaBlend(m_dc, destination.left, destination.top, destination.Width(), destination.Height(), source.Get(),
                    0, 0, picture.width, picture.height, blend);
}

void GdiCanvas::FillRect(const Rect& rect, Color color) {
    const RECT r = ToRect(rect);
    GdiObject brush(::CreateSolidBrush(color));
    // The leading :: matters: without it the name would mean this class's own method. The right
    // and bottom edges are not filled.
    if (brush.IsValid()) ::FillRect(m_dc, &r, static_cast<HBRUSH>(brush.Get()));
}

// The enum's value is used directly as a Win32 COLOR_ index, here and in GetSystemColor, so the
// two numberings must agree.
void GdiCanvas::FillSystemColor(const Rect& rect, SystemColor color) {
    const RECT r = ToRect(rect);
    ::FillRect(m_dc, &r, ::GetSysColorBrush(static_cast<int>(color)));  // system brushes are never deleted
}

// DT_NOPREFIX is added to the caller's format so that "&" is drawn as a character instead of
// underlining the next one. DrawTextW may change the rectangle, but only the local copy.
void GdiCanvas::DrawText(const std::string& text, const Rect& rect, Color color, unsigned format) {
    std::wstring wide = AnsiToWide(text);
    if (wide.empty()) return;
    RECT r = ToRect(rect);
    ::SetTextColor(m_dc, color);
    ::SetBkMode(m_dc, TRANSPARENT);
    ::DrawTextW(m_dc, wide.c_str(), static_cast<int>(wide.size()), &r, format | DT_NOPREFIX);
}

Color GdiCanvas::GetSystemColor(SystemColor color) { return ::GetSysColor(static_cast<int>(color)); }

void GdiCanvas::DrawEdge(const Rect& rect, bool raised) {
    RECT r = ToRect(rect);
    ::DrawEdge(m_dc, &r, raised ? EDGE_RAISED : EDGE_SUNKEN, BF_RECT);
}

// GDI draws this rectangle by XOR, so a second call with the same rectangle removes it.
void GdiCanvas::DrawFocusRect(const Rect& rect) {
    const RECT r = ToRect(rect);
    ::DrawFocusRect(m_dc, &r);
}

}  // namespace platform::win32
