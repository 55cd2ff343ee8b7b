#pragma once

#include "platform/win32/EventWindow.h"
#include "platform/win32/NativeWindow.h"
#include "platform/Ui.h"

namespace platform::win32 {

// A popup whose pixels of exactly the key colour are transparent and let input
// through (SetLayeredWindowAttributes with LWA_COLORKEY, looked up when used).
class Win32ColorKeyedWindow : public NativeWindow<platform::Window, EventWindow> {
public:
    Win32ColorKeyedWindow(Win32Ui& ui, platform::WindowEvents& events) : NativeWindow(ui, events, false) {}
    bool Create(const platform::TopLevelSpec& spec, platform::Color keyColor);
};

}  // namespace platform::win32
