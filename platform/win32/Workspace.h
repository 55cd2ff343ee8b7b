#pragma once

#include "platform/Geometry.h"

namespace platform::win32 {

// WINDOWPLACEMENT measures the normal rectangle of a top-level window without
// WS_EX_TOOLWINDOW in workspace coordinates: from the top-left corner of its
// monitor's work area, not of the screen. A task bar at the top or left moves
// that corner; the rest of the program works in screen coordinates.
inline platform::Rect ScreenToWorkspace(const platform::Rect& screen, const platform::Rect& monitor,
                                        const platform::Rect& work) {
    return screen.Offset(monitor.left - work.left, monitor.top - work.top);
}

inline platform::Rect WorkspaceToScreen(const platform::Rect& workspace, const platform::Rect& monitor,
                                        const platform::Rect& work) {
    return workspace.Offset(work.left - monitor.left, work.top - monitor.top);
}

}  // namespace platform::win32
