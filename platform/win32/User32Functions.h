#pragma once

#include "platform/win32/Win32Api.h"

namespace platform::win32 {

// Layered-window functions, looked up in user32 by name when used, so that
// the program still starts on a system that lacks them.
BOOL CallUpdateLayeredWindow(HWND hwnd, HDC destination, POINT* position, SIZE* size, HDC source,
                             POINT* sourcePosition, COLORREF key, BLENDFUNCTION* blend, DWORD flags);
BOOL CallSetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);

}  // namespace platform::win32
