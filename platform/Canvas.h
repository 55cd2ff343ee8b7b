#pragma once

#include <string>

#include "base/Picture.h"
#include "platform/Geometry.h"

namespace platform {

// How a picture fills its destination: 1:1 from the picture's origin, stretched
// to the rectangle, or tiled from its top-left corner.
enum class DrawMode { Copy = 0, Stretch = 1, Tile = 2 };

// Colours the system theme supplies (their Windows index).
enum class SystemColor { ButtonFace = 15, ButtonText = 18, GrayText = 17, ButtonHighlight = 20 };

// Text layout flags, with their Windows values.
namespace TextFormat {
inline constexpr unsigned kCenter = 0x01;
inline constexpr unsigned kRight = 0x02;
inline constexpr unsigned kVCenter = 0x04;
inline constexpr unsigned kSingleLine = 0x20;
inline constexpr unsigned kLeft = 0x00;
}  // namespace TextFormat

// The small set of drawing operations windows paint with. Coordinates are the
// window's client coordinates. Texts are in the skin's code page.
class Canvas {
public:
    virtual ~Canvas() = default;
    // Pixels are copied as they are: alpha is not blended.
    virtual void DrawPicture(const Picture& picture, const Rect& destination, DrawMode mode) = 0;
    // Blends by the picture's per-pixel alpha (the layered background and logos).
    virtual void BlendPicture(const Picture& picture, const Rect& destination) = 0;
    virtual void FillRect(const Rect& rect, Color color) = 0;
    virtual void FillSystemColor(const Rect& rect, SystemColor color) = 0;
    virtual void DrawText(const std::string& text, const Rect& rect, Color color, unsigned format) = 0;
    virtual Color GetSystemColor(SystemColor color) = 0;
    virtual void DrawEdge(const Rect& rect, bool raised) = 0;
    virtual void DrawFocusRect(const Rect& rect) = 0;
};

}  // namespace platform
