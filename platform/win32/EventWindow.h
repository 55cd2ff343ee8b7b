#pragma once

#include "platform/win32/BaseWindow.h"

namespace platform::win32 {

// A window of our own class that reports to a platform::WindowEvents: paint
// (double-buffered, with a GdiCanvas), mouse, keys, focus, moves, sizes, close,
// child commands, hot keys and the tray icon. Top-level windows without a
// native frame also route hit testing, cursors and sizing (customFrame).
class EventWindow : public BaseWindow {
public:
    EventWindow(Win32Ui& ui, platform::WindowEvents& events, bool customFrame);

    platform::WindowEvents* Events() override { return m_events; }

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The whole client area painted into dc (a paint, or WM_PRINTCLIENT).
    void PaintInto(HDC dc);

private:
    LRESULT OnFrameMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    void OnPaintMessage();
    void OnMouseMessage(UINT message, WPARAM wParam, LPARAM lParam);

    platform::WindowEvents* m_events;
    bool m_customFrame;
    bool m_trackingLeave = false;
};

}  // namespace platform::win32
