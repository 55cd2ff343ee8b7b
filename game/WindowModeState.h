#pragma once

#include "platform/Geometry.h"
#include "platform/Window.h"

// Where the game window is among its modes, and the rectangles it goes back to.
struct WindowModeState {
    bool maximized = false;
    bool fullScreen = false;
    // The rectangle a restore returns to; unset until the first restore or drag.
    bool normalPlacementValid = false;
    platform::Placement normalPlacement;
    // Full screen: the rectangle it covers and the placement it leaves.
    platform::Rect fullScreenRect;
    platform::Placement fullScreenPlacement;
};
