#pragma once

#include "platform/win32/Win32Api.h"

#include "platform/Canvas.h"

namespace platform::win32 {

// The Canvas over a GDI device context (normally a paint's memory bitmap).
// Texts arrive in the ANSI code page and are drawn as UTF-16.
class GdiCanvas : public platform::Canvas {
public:
    explicit GdiCanvas(HDC dc);
    ~GdiCanvas() override;
    GdiCanvas(const GdiCanvas&) = delete;
    GdiCanvas& operator=(const GdiCanvas&) = delete;

    void DrawPicture(const Picture& picture, const Rect& destination, DrawMode mode) override;
    void BlendPicture(const Picture& picture, const Rect& destination) override;
    void FillRect(const Rect& rect, Color color) override;
    void FillSystemColor(const Rect& rect, SystemColor color) override;
    void DrawText(const std::string& text, const Rect& rect, Color color, unsigned format) override;
    Color GetSystemColor(SystemColor color) override;
    void DrawEdge(const Rect& rect, bool raised) override;
    void DrawFocusRect(const Rect& rect) override;

private:
    HDC m_dc;
    int m_savedState;
};

// A 32-bit top-down DIB section holding the picture's pixels, optionally with
// the colours multiplied by alpha (what AlphaBlend and UpdateLayeredWindow take).
HBITMAP CreatePictureBitmap(const Picture& picture, bool premultiplied);

}  // namespace platform::win32
