/*
 * Turns each drawing call into one line of text at the end of operations, so a test can compare
 * what was drawn, and in what order, without any pixels. Pictures appear there by size only; their
 * addresses go into a second list. Asking for a system colour records nothing.
 */
#include "fake/FakeCanvas.h"

namespace fake {

std::string Describe(const platform::Rect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// A 16x16 picture drawn at 0,0 in mode 1 gives "picture 16x16 (0,0,16,16) mode 1".
void FakeCanvas::DrawPicture(const Picture& picture, const platform::Rect& destination, platform::DrawMode mode) {
    pictures.push_back(&picture);
    operations.push_back("picture " + std::to_string(picture.width) + "x" + std::to_string(picture.height) + " " +
                         Describe(destination) + " mode " + std::to_string(static_cast<int>(mode)));
}

// Shares the pictures list with DrawPicture, so that list follows the order of both kinds of call.
void FakeCanvas::BlendPicture(const Picture& picture, const platform::Rect& destination) {
    pictures.push_back(&picture);
    operations.push_back("blend " + std::to_string(picture.width) + "x" + std::to_string(picture.height) + " " +
                         Describe(destination));
}

void FakeCanvas::FillRect(const platform::Rect& rect, platform::Color color) {
    operations.push_back("fill " + Describe(rect) + " " + std::to_string(color));
}

void FakeCanvas::FillSystemColor(const platform::Rect& rect, platform::SystemColor color) {
    operations.push_back("fill " + Describe(rect) + " system " + std::to_string(static_cast<int>(color)));
}

void FakeCanvas::DrawText(const std::string& text, const platform::Rect& rect, platform::Color color,
                          unsigned format) {
    operations.push_back("text '" + text + "' " + Describe(rect) + " " + std::to_string(color) + " " +
                         std::to_string(format));
}

// Each system colour gets its own made-up value: number 5 gives 0x10005, which appears as 65541 in
// a line that prints colours in decimal.
platform::Color FakeCanvas::GetSystemColor(platform::SystemColor color) {
    return 0x10000u + static_cast<unsigned>(color);
}

void FakeCanvas::DrawEdge(const platform::Rect& rect, bool raised) {
    operations.push_back(std::string(raised ? "raised" : "sunken") + " edge " + Describe(rect));
}

void FakeCanvas::DrawFocusRect(const platform::Rect& rect) { operations.push_back("focus " + Describe(rect)); }

}  // namespace fake
