#pragma once

#include "platform/win32/NativeWindow.h"
#include "platform/Ui.h"

namespace platform::win32 {

// A native auto check box; its clicks reach the parent as WM_COMMAND.
class Win32CheckBox : public NativeWindow<platform::CheckBox, BaseWindow> {
public:
    using NativeWindow::NativeWindow;
    bool Create(const platform::ChildSpec& spec, HWND parent);

    void SetChecked(bool checked) override;
    bool IsChecked() const override;
};

}  // namespace platform::win32
