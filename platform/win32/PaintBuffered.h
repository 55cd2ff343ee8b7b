#pragma once

#include <functional>

#include "platform/win32/Win32Api.h"

namespace platform::win32 {

// Paints a window's client area through an off-screen bitmap, so that it never
// flickers: paint draws into a memory context filled with the button face
// colour, and the result is copied to dc in one go. Nothing is painted when the
// area is empty or the bitmap cannot be had.
void PaintBuffered(HDC dc, const RECT& client, const std::function<void(HDC memory)>& paint);

}  // namespace platform::win32
