#pragma once

#include "platform/win32/EventWindow.h"
#include "platform/win32/NativeWindow.h"
#include "platform/Ui.h"

namespace platform::win32 {

// An owner-drawn child (the skin button): mouse capture, leave tracking, a
// tooltip control and a window region.
class Win32CustomView : public NativeWindow<platform::CustomView, EventWindow> {
public:
    Win32CustomView(Win32Ui& ui, platform::WindowEvents& events) : NativeWindow(ui, events, false) {}
    bool Create(const platform::ChildSpec& spec, HWND parent);

    void SetCapture(bool capture) override;
    bool HasCapture() const override;
    bool IsUnderPointer() const override;
    bool SetToolTip(const std::string& text) override;
    void SetShape(const std::vector<platform::Rect>& region) override;
    void NotifyClicked() override;
    int MaxCharWidth() const override;

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    HWND m_toolTip = nullptr;  // owned by this window: destroyed with it
    std::wstring m_toolTipText;
};

}  // namespace platform::win32
