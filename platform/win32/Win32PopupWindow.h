#pragma once

#include "platform/win32/EventWindow.h"
#include "platform/win32/NativeWindow.h"
#include "platform/Ui.h"

namespace platform::win32 {

// A borderless top-level window that hit-tests and sizes itself through its
// events (the game window, the GM chat window).
class Win32PopupWindow : public NativeWindow<platform::TopWindow, EventWindow> {
public:
    Win32PopupWindow(Win32Ui& ui, platform::WindowEvents& events) : NativeWindow(ui, events, true) {}
    bool Create(const platform::TopLevelSpec& spec);

    platform::Placement GetPlacement() const override;
    void SetPlacement(const platform::Placement& placement) override;
    platform::Rect GetClientRect() const override;
    bool IsMinimized() const override;
    void SetOpacity(int alpha) override;
    void BringToForeground() override;
};

}  // namespace platform::win32
