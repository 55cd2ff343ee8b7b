// The Windows backend's conversion between screen and workspace coordinates,
// which WINDOWPLACEMENT uses: Wine measures both from the same corner, so the
// task bar's side is tried here.
#include <gtest/gtest.h>

#include "platform/win32/Workspace.h"

namespace {

using platform::Rect;
using platform::win32::ScreenToWorkspace;
using platform::win32::WorkspaceToScreen;

// One placement given twice, in screen and in workspace coordinates, with the monitor and work
// area that link them. The rectangles list left, top, right, bottom.
struct WorkspaceCase {
    const char* what;
    Rect monitor;
    Rect work;
    Rect screen;
    Rect workspace;
};

// The shift is the work area's corner less the monitor's, not the work area's corner itself. With
// a bar 40 high at the top it is 0,40, so top 210 becomes 170 and bottom 910 becomes 870. On the
// right-hand monitor it is 1970 - 1920 = 50, so left 2000 becomes 1950.
const WorkspaceCase kCases[] = {
    {"bar at the bottom: the corners agree", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, {0, 0, 1920, 1040},
     {0, 0, 1920, 1040}},
    {"bar at the top: the work area starts at workspace 0,0", {0, 0, 1920, 1080}, {0, 40, 1920, 1080},
     {0, 40, 1920, 1080}, {0, 0, 1920, 1040}},
    {"bar at the left", {0, 0, 1920, 1080}, {60, 0, 1920, 1080}, {60, 0, 1920, 1080}, {0, 0, 1860, 1080}},
    {"bar at the top: the whole screen reaches above the workspace", {0, 0, 1920, 1080}, {0, 40, 1920, 1080},
     {0, 0, 1920, 1080}, {0, -40, 1920, 1040}},
    {"a centred window under a top bar", {0, 0, 1920, 1080}, {0, 40, 1920, 1080}, {448, 210, 1472, 910},
     {448, 170, 1472, 870}},
    {"a monitor left of the primary, bar at its top", {-1280, 0, 0, 1024}, {-1280, 30, 0, 1024},
     {-1280, 30, 0, 1024}, {-1280, 0, 0, 994}},
    {"a monitor right of the primary, bar at its left", {1920, 0, 3200, 1024}, {1970, 0, 3200, 1024},
     {2000, 100, 3000, 900}, {1950, 100, 2950, 900}},
};

TEST(Win32Workspace, PlacementsAreMeasuredFromTheWorkArea) {
    // Each row is converted both ways, so a wrong sign in either function shows up by itself.
    for (const WorkspaceCase& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ScreenToWorkspace(c.screen, c.monitor, c.work), c.workspace);
        EXPECT_EQ(WorkspaceToScreen(c.workspace, c.monitor, c.work), c.screen);
    }
}

}  // namespace
