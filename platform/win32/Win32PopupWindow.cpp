#include "platform/win32/Win32PopupWindow.h"

#include "platform/win32/User32Functions.h"
#include "platform/win32/Win32Ui.h"

namespace platform::win32 {

namespace {
platform::ShowCommand FromShowCommand(UINT command) {
    switch (command) {
        case SW_HIDE: return platform::ShowCommand::Hide;
        case SW_SHOWNORMAL: return platform::ShowCommand::ShowNormal;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE: return platform::ShowCommand::Minimize;
        case SW_RESTORE: return platform::ShowCommand::Restore;
        default: return platform::ShowCommand::Show;
    }
}
}  // namespace

bool Win32PopupWindow::Create(const platform::TopLevelSpec& spec) {
    CreateArgs args;
    args.style = WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX | (spec.visible ? WS_VISIBLE : 0);
    args.exStyle = spec.owner ? 0 : WS_EX_APPWINDOW;
    args.rect = spec.rect;
    args.parent = m_ui.HwndOf(spec.owner);
    return CreateNative(args);
}

platform::Placement Win32PopupWindow::GetPlacement() const {
    platform::Placement placement;
    WINDOWPLACEMENT native{};
    native.length = sizeof native;
    if (!Hwnd() || !::GetWindowPlacement(Hwnd(), &native)) return placement;
    const RECT& r = native.rcNormalPosition;
    placement.normal = {r.left, r.top, r.right, r.bottom};
    placement.show = FromShowCommand(native.showCmd);
    return placement;
}

void Win32PopupWindow::SetPlacement(const platform::Placement& placement) {
    if (!Hwnd()) return;
    WINDOWPLACEMENT native{};
    native.length = sizeof native;
    ::GetWindowPlacement(Hwnd(), &native);
    native.flags = 0;
    native.showCmd = static_cast<UINT>(ToShowCommand(placement.show));
    native.rcNormalPosition = RECT{placement.normal.left, placement.normal.top, placement.normal.right,
                                   placement.normal.bottom};
    ::SetWindowPlacement(Hwnd(), &native);
}

platform::Rect Win32PopupWindow::GetClientRect() const {
    RECT r{};
    if (!Hwnd() || !::GetClientRect(Hwnd(), &r)) return {};
    ::MapWindowPoints(Hwnd(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right, r.bottom};
}

bool Win32PopupWindow::IsMinimized() const { return Hwnd() && ::IsIconic(Hwnd()); }

void Win32PopupWindow::SetOpacity(int alpha) {
    if (!Hwnd()) return;
    const LONG_PTR exStyle = ::GetWindowLongPtrW(Hwnd(), GWL_EXSTYLE);
    if (!(exStyle & WS_EX_LAYERED)) ::SetWindowLongPtrW(Hwnd(), GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    const int clamped = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
    CallSetLayeredWindowAttributes(Hwnd(), 0, static_cast<BYTE>(clamped), LWA_ALPHA);
}

void Win32PopupWindow::BringToForeground() {
    if (Hwnd()) ::SetForegroundWindow(Hwnd());
}

}  // namespace platform::win32
