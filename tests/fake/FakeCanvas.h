/*
 * Stands in for a real canvas in tests by keeping a record of the calls made on it, which the test
 * reads straight from the public lists. The pictures are kept as plain pointers, so they have to
 * outlive any use of that list.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/Canvas.h"

namespace fake {

// Records drawing operations as readable lines.
class FakeCanvas : public platform::Canvas {
public:
    void DrawPicture(const Picture& picture, const platform::Rect& destination, platform::DrawMode mode) override;
    void BlendPicture(const Picture& picture, const platform::Rect& destination) override;
    void FillRect(const platform::Rect& rect, platform::Color color) override;
    void FillSystemColor(const platform::Rect& rect, platform::SystemColor color) override;
    void DrawText(const std::string& text, const platform::Rect& rect, platform::Color color,
                  unsigned format) override;
    platform::Color GetSystemColor(platform::SystemColor color) override;
    void DrawEdge(const platform::Rect& rect, bool raised) override;
    void DrawFocusRect(const platform::Rect& rect) override;

    // One line per drawing call, oldest first. The canvas never empties it, so lines from
    // successive paints add up.
    std::vector<std::string> operations;
    // Pictures drawn, in order, to tell which state image was used.
    std::vector<const Picture*> pictures;
};

std::string Describe(const platform::Rect& rect);

}  // namespace fake
