#include "platform/win32/Win32LayeredWindow.h"

#include "platform/win32/GdiCanvas.h"
#include "platform/win32/GdiGuards.h"
#include "platform/win32/User32Functions.h"
#include "platform/win32/Win32Ui.h"

namespace platform::win32 {

bool Win32LayeredWindow::Create(const platform::TopLevelSpec& spec) {
    CreateArgs args;
    // A minimise box and a system menu: the taskbar button minimises and restores it.
    args.style = WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | (spec.visible ? WS_VISIBLE : 0);
    args.exStyle = WS_EX_LAYERED | (spec.owner ? 0 : WS_EX_APPWINDOW);
    args.rect = spec.rect;
    args.parent = m_ui.HwndOf(spec.owner);
    return CreateNative(args);
}

void Win32LayeredWindow::UpdateLayered(const Picture& pixels) {
    if (!Hwnd() || !pixels.IsValid()) return;
    // UpdateLayeredWindow takes colours multiplied by alpha.
    GdiObject bitmap(CreatePictureBitmap(pixels, true));
    if (!bitmap.IsValid()) return;  // the window keeps its last look
    ScreenDc screen;
    MemoryDc memory(::CreateCompatibleDC(screen.Get()));
    SelectedObject selected(memory.Get(), bitmap.Get());
    if (!selected.IsSelected()) return;
    RECT window{};
    ::GetWindowRect(Hwnd(), &window);
    POINT position{window.left, window.top};
    SIZE size{pixels.width, pixels.height};
    POINT origin{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    CallUpdateLayeredWindow(Hwnd(), screen.Get(), &position, &size, memory.Get(), &origin, 0, &blend, ULW_ALPHA);
}

void Win32LayeredWindow::BeginMoveDrag() {
    if (!Hwnd()) return;
    ::ReleaseCapture();
    // SC_MOVE with HTCAPTION: the system move that follows the pointer.
    ::SendMessageW(Hwnd(), WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
}

}  // namespace platform::win32
