#pragma once

#include "platform/Geometry.h"

namespace platform {

// Keys carry Windows virtual-key codes on every backend.
namespace Key {
inline constexpr int kReturn = 0x0D;
inline constexpr int kEscape = 0x1B;
inline constexpr int kSpace = 0x20;
inline constexpr int kF1 = 0x70;
inline constexpr int kF12 = 0x7B;
}  // namespace Key

// What a window's key filter makes of a key on its way to the focused window.
enum class KeyRoute {
    PassOn,   // not this window's business: the next window up decides
    Deliver,  // taken by dialog processing: the walk ends, the focused window gets the key
    Discard,  // swallowed: nobody gets it
};

struct KeyEvent {
    int key = 0;
    bool ctrl = false;   // state of the modifiers when the key went down
    bool shift = false;
    bool alt = false;
};

enum class MouseAction { Down, Up, Move, DoubleClick, Leave };
enum class MouseButton { None, Left, Right };

struct MouseEvent {
    MouseAction action = MouseAction::Move;
    MouseButton button = MouseButton::None;
    Point point;         // client coordinates of the window that receives it
    bool shift = false;
    bool ctrl = false;
};

}  // namespace platform
