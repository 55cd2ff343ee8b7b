#include "platform/win32/PaintBuffered.h"

#include "platform/win32/GdiGuards.h"

namespace platform::win32 {

void PaintBuffered(HDC dc, const RECT& client, const std::function<void(HDC memory)>& paint) {
    // Right and bottom serve as width and height, as a client rectangle starts at 0,0.
    if (client.right <= 0 || client.bottom <= 0) return;
    MemoryDc memory(::CreateCompatibleDC(dc));
    GdiObject bitmap(::CreateCompatibleBitmap(dc, client.right, client.bottom));
    if (!memory.IsValid() || !bitmap.IsValid()) return;
    // Declared last and so destroyed first, while the bitmap and the memory context still exist.
    SelectedObject selected(memory.Get(), bitmap.Get());
    ::FillRect(memory.Get(), &client, ::GetSysColorBrush(COLOR_BTNFACE));
    paint(memory.Get());
    ::BitBlt(dc, 0, 0, client.right, client.bottom, memory.Get(), 0, 0, SRCCOPY);
}

}  // namespace platform::win32
