/*
 * Translates GDK key and pointer events into the platform's own event types. A key value is first
 * tried against contiguous ranges, where the code follows by arithmetic, and then looked up in a
 * table; modifiers come from the state mask the event carries. The functions keep no state, so
 * each event is translated on its own.
 */
#include "platform/gtk/GtkInput.h"

#include <gdk/gdkkeysyms.h>

namespace platform::gtk {

namespace {

struct KeyPair {
    guint keyval;
    int key;
};

// Several key values may share one code: left and right Shift both give 0x10, and Shift+Tab, which
// arrives as ISO_Left_Tab, still gives Tab's 0x09.
constexpr KeyPair kKeys[] = {
    {GDK_KEY_BackSpace, 0x08}, {GDK_KEY_Tab, 0x09},       {GDK_KEY_ISO_Left_Tab, 0x09}, {GDK_KEY_Return, 0x0D},
    {GDK_KEY_KP_Enter, 0x0D},  {GDK_KEY_Shift_L, 0x10},   {GDK_KEY_Shift_R, 0x10},      {GDK_KEY_Control_L, 0x11},
    {GDK_KEY_Control_R, 0x11}, {GDK_KEY_Alt_L, 0x12},     {GDK_KEY_Alt_R, 0x12},        {GDK_KEY_Pause, 0x13},
    {GDK_KEY_Caps_Lock, 0x14}, {GDK_KEY_Escape, 0x1B},    {GDK_KEY_space, 0x20},        {GDK_KEY_Page_Up, 0x21},
    {GDK_KEY_Page_Down, 0x22}, {GDK_KEY_End, 0x23},       {GDK_KEY_Home, 0x24},         {GDK_KEY_Left, 0x25},
    {GDK_KEY_Up, 0x26},        {GDK_KEY_Right, 0x27},     {GDK_KEY_Down, 0x28},         {GDK_KEY_Insert, 0x2D},
    {GDK_KEY_Delete, 0x2E},    {GDK_KEY_KP_Multiply, 0x6A}, {GDK_KEY_KP_Add, 0x6B},     {GDK_KEY_KP_Subtract, 0x6D},
    {GDK_KEY_KP_Decimal, 0x6E}, {GDK_KEY_KP_Divide, 0x6F},
};

}  // namespace

int VirtualKey(const GdkEventKey& event) {
    const guint keyval = event.keyval;
    // Both cases give the capital's code, so 'c' and 'C' are both 'A' + 2 = 0x43; Shift is
    // reported separately by ToKeyEvent.
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return 'A' + static_cast<int>(keyval - GDK_KEY_a);
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return 'A' + static_cast<int>(keyval - GDK_KEY_A);
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return '0' + static_cast<int>(keyval - GDK_KEY_0);
    // The keypad digits keep codes apart from the top row's: keypad 5 gives 0x65, the other 5
    // gives 0x35.
    if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) return 0x60 + static_cast<int>(keyval - GDK_KEY_KP_0);
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) return Key::kF1 + static_cast<int>(keyval - GDK_KEY_F1);
    for (const KeyPair& pair : kKeys) {
        if (pair.keyval == keyval) return pair.key;
    }
    return 0;
}

KeyEvent ToKeyEvent(const GdkEventKey& event) {
    KeyEvent key;
    key.key = VirtualKey(event);
    key.ctrl = (event.state & GDK_CONTROL_MASK) != 0;
    key.shift = (event.state & GDK_SHIFT_MASK) != 0;
    key.alt = (event.state & GDK_MOD1_MASK) != 0;
    return key;
}

MouseButton ToMouseButton(guint button) {
    if (button == GDK_BUTTON_PRIMARY) return MouseButton::Left;
    if (button == GDK_BUTTON_SECONDARY) return MouseButton::Right;
    return MouseButton::None;
}

// GDK sends a double press after the second ordinary press, so a double click comes through as
// Down, Up, Down, DoubleClick, Up. When false is returned, mouse.button may already have been set
// to None.
bool ToMouseEvent(const GdkEvent& event, MouseEvent& mouse) {
    GdkModifierType state = static_cast<GdkModifierType>(0);
    switch (event.type) {
        case GDK_BUTTON_PRESS:
        case GDK_2BUTTON_PRESS:
        case GDK_BUTTON_RELEASE:
            mouse.button = ToMouseButton(event.button.button);
            if (mouse.button == MouseButton::None) return false;
            mouse.action = event.type == GDK_BUTTON_PRESS     ? MouseAction::Down
                           : event.type == GDK_2BUTTON_PRESS ? MouseAction::DoubleClick
                                                              : MouseAction::Up;
            state = static_cast<GdkModifierType>(event.button.state);
            break;
        case GDK_MOTION_NOTIFY:
            mouse.action = MouseAction::Move;
            // A motion names no button, even during a drag with one held down.
            mouse.button = MouseButton::None;
            state = static_cast<GdkModifierType>(event.motion.state);
            break;
        default:
            return false;
    }
    mouse.shift = (state & GDK_SHIFT_MASK) != 0;
    mouse.ctrl = (state & GDK_CONTROL_MASK) != 0;
    return true;
}

}  // namespace platform::gtk
