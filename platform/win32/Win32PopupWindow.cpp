/*
 * Creates a top-level popup and translates its placement, client area and opacity between the
 * platform types and Win32. Callers deal in screen coordinates throughout, while Win32 keeps a
 * window's normal position in workspace coordinates, so GetPlacement and SetPlacement convert in
 * opposite directions with the areas MonitorAreas finds. Before the native window exists, the
 * queries return default values and the setters do nothing.
 */
#include "platform/win32/Win32PopupWindow.h"

#include "platform/win32/User32Functions.h"
#include "platform/win32/Win32Ui.h"
#include "platform/win32/Workspace.h"

namespace platform::win32 {

namespace {
// The three minimised codes fold into one, and a code without a case, such as SW_SHOWMAXIMIZED,
// comes back as Show.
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

platform::Rect FromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// The monitor and work area a placement is measured against; false where the
// window's placement is in screen coordinates (a tool window) or no monitor
// answers.
bool MonitorAreas(HWND hwnd, HMONITOR monitor, platform::Rect& whole, platform::Rect& work) {
    if (::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) return false;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!monitor || !::GetMonitorInfoW(monitor, &info)) return false;
    whole = FromRect(info.rcMonitor);
    work = FromRect(info.rcWork);
    return true;
}
}  // namespace

bool Win32PopupWindow::Create(const platform::TopLevelSpec& spec) {
    CreateArgs args;
    args.style = WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX | (spec.visible ? WS_VISIBLE : 0);
    // An unowned window asks for its own taskbar button; an owned one goes without.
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
    placement.normal = FromRect(native.rcNormalPosition);
    platform::Rect monitor;
    platform::Rect work;
    // Workspace coordinates start at the work area's corner: with a 40-pixel taskbar along the top
    // of the primary monitor, a stored top of 100 is 140 on the screen.
    if (MonitorAreas(Hwnd(), ::MonitorFromWindow(Hwnd(), MONITOR_DEFAULTTONEAREST), monitor, work)) {
        placement.normal = WorkspaceToScreen(placement.normal, monitor, work);
    }
    placement.show = FromShowCommand(native.showCmd);
    return placement;
}

void Win32PopupWindow::SetPlacement(const platform::Placement& placement) {
    if (!Hwnd()) return;
    WINDOWPLACEMENT native{};
    native.length = sizeof native;
    ::GetWindowPlacement(Hwnd(), &native);
    // The structure was filled from the window first, so the minimised and maximised positions go
    // back unchanged; zero flags drop any restore-to-maximised state.
    native.flags = 0;
    native.showCmd = static_cast<UINT>(ToShowCommand(placement.show));
    platform::Rect normal = placement.normal;
    const RECT screen{normal.left, normal.top, normal.right, normal.bottom};
    platform::Rect monitor;
    platform::Rect work;
    // The monitor is chosen by the target rectangle, not by where the window is now, since the
    // placement may move it to another monitor.
    if (MonitorAreas(Hwnd(), ::MonitorFromRect(&screen, MONITOR_DEFAULTTONEAREST), monitor, work)) {
        normal = ScreenToWorkspace(normal, monitor, work);
    }
    native.rcNormalPosition = RECT{normal.left, normal.top, normal.right, normal.bottom};
    ::SetWindowPlacement(Hwnd(), &native);
}

platform::Rect Win32PopupWindow::GetClientRect() const {
    RECT r{};
    // The client rectangle starts at 0,0 and is then mapped as two corner points: an 800 by 600
    // client area at 100,50 gives 100,50,900,650.
    if (!Hwnd() || !::GetClientRect(Hwnd(), &r)) return {};
    ::MapWindowPoints(Hwnd(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right, r.bottom};
}

bool Win32PopupWindow::IsMinimized() const { return Hwnd() && ::IsIconic(Hwnd()); }

void Win32PopupWindow::SetOpacity(int alpha) {
    if (!Hwnd()) return;
    const LONG_PTR exStyle = ::GetWindowLongPtrW(Hwnd(), GWL_EXSTYLE);
    // Layered attributes apply only to a window with this style, so it is added on first use; it
    // stays on afterwards, even at full opacity.
    if (!(exStyle & WS_EX_LAYERED)) ::SetWindowLongPtrW(Hwnd(), GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    // Clamped before the cast to a byte, where 300 would otherwise wrap to 44.
    const int clamped = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
    CallSetLayeredWindowAttributes(Hwnd(), 0, static_cast<BYTE>(clamped), LWA_ALPHA);
}

void Win32PopupWindow::BringToForeground() {
    if (Hwnd()) ::SetForegroundWindow(Hwnd());
}

}  // namespace platform::win32
