#include "platform/win32/PageArea.h"

namespace platform::win32 {

namespace {

void Resize(HWND view, int width, int height) {
    ::SetWindowPos(view, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void SetPageAreaWidth(HWND view, int width) {
    RECT client{};
    if (view && ::GetClientRect(view, &client)) Resize(view, width, client.bottom);
}

void SetPageAreaHeight(HWND view, int height) {
    RECT client{};
    if (view && ::GetClientRect(view, &client)) Resize(view, client.right, height);
}

void PaintUncovered(HWND view) {
    PAINTSTRUCT paint{};
    HDC dc = ::BeginPaint(view, &paint);
    if (dc) ::FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    ::EndPaint(view, &paint);
}

}  // namespace platform::win32
