#pragma once

#include <gdk/gdk.h>

#include "platform/Input.h"

// GDK input in the behaviour's terms: Windows virtual-key codes and the mouse
// actions of Input.h.
namespace platform::gtk {

// The virtual-key code of a key event (0 for keys without one).
int VirtualKey(const GdkEventKey& event);
KeyEvent ToKeyEvent(const GdkEventKey& event);
MouseButton ToMouseButton(guint button);
// A press, double press, release or motion as the behaviour sees it; false for
// events it has no action for (a triple press, a middle button). The point is
// left to the caller.
bool ToMouseEvent(const GdkEvent& event, MouseEvent& mouse);

}  // namespace platform::gtk
