#pragma once

#include "platform/win32/HandleOwner.h"
#include "platform/win32/NativeWindow.h"
#include "platform/Ui.h"

namespace platform::win32 {

// A native static text in the given colours; transparent labels show the
// parent's background through.
class Win32Label : public NativeWindow<platform::Window, BaseWindow> {
public:
    using NativeWindow::NativeWindow;
    bool Create(const platform::ChildSpec& spec, HWND parent, const std::string& text,
                const platform::TextStyle& style);

    void SetText(const std::string& text) override;
    HBRUSH OnControlColor(HDC dc) override;

private:
    platform::TextStyle m_style;
    GdiObject m_background;
};

}  // namespace platform::win32
