#pragma once

#include "platform/win32/Win32Api.h"

namespace platform::win32 {

// What the web views of both engines do alike with their own child window:
// the page's area is the window's size, and what the page leaves uncovered
// is black.
void SetPageAreaWidth(HWND view, int width);
void SetPageAreaHeight(HWND view, int height);
void PaintUncovered(HWND view);

}  // namespace platform::win32
