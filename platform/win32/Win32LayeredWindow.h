#pragma once

#include "platform/win32/EventWindow.h"
#include "platform/win32/NativeWindow.h"
#include "platform/Ui.h"

namespace platform::win32 {

// A popup whose look is a per-pixel-alpha picture pushed with
// UpdateLayeredWindow (looked up in user32 when used: older systems lack it).
class Win32LayeredWindow : public NativeWindow<platform::LayeredWindow, EventWindow> {
public:
    Win32LayeredWindow(Win32Ui& ui, platform::WindowEvents& events) : NativeWindow(ui, events, false) {}
    bool Create(const platform::TopLevelSpec& spec);

    void UpdateLayered(const Picture& pixels) override;
    void BeginMoveDrag() override;
};

}  // namespace platform::win32
