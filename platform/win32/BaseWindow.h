#pragma once

#include "platform/win32/Win32Api.h"

#include "platform/Geometry.h"
#include "platform/Window.h"

namespace platform::win32 {

class Win32Ui;

// One native window and the object behind it. Windows of our own class are
// linked at WM_NCCREATE (GWLP_USERDATA); native controls (buttons, combo
// boxes, statics) are subclassed right after creation. Destroying the object
// destroys the window; a window destroyed with its parent leaves the object
// without one, which every operation tolerates.
class BaseWindow {
public:
    explicit BaseWindow(Win32Ui& ui);
    virtual ~BaseWindow();
    BaseWindow(const BaseWindow&) = delete;
    BaseWindow& operator=(const BaseWindow&) = delete;

    HWND Hwnd() const { return m_hwnd; }
    platform::WindowId Serial() const { return m_serial; }
    // Our own window class (double clicks, the program's icon, an arrow cursor).
    static bool RegisterWindowClass(HINSTANCE instance, const wchar_t* name, HICON icon);
    // The object behind one of our windows; null for any other window.
    static BaseWindow* FromHwnd(HWND hwnd);
    // What the window reports to; null for windows that report nothing.
    virtual platform::WindowEvents* Events() { return nullptr; }
    // WM_CTLCOLOR* for this control, asked by its parent; null: the default look.
    virtual HBRUSH OnControlColor(HDC) { return nullptr; }
    // A key message the window wants to see before it is translated (the web
    // engine's accelerators); true: handled.
    virtual bool TranslateAccelerator(MSG&) { return false; }

protected:
    struct CreateArgs {
        const wchar_t* className = nullptr;  // null: our own class
        const wchar_t* text = L"";
        DWORD style = 0;
        DWORD exStyle = 0;
        platform::Rect rect;
        HWND parent = nullptr;  // parent of a child, owner of a top-level window
        int controlId = 0;
    };
    bool CreateNative(const CreateArgs& args);
    // The window's messages; the default hands them to DefaultProc.
    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);

    Win32Ui& m_ui;

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR data);
    void Link(HWND hwnd);
    void Unlink();

    HWND m_hwnd = nullptr;
    bool m_subclassed = false;
    platform::WindowId m_serial;
};

// Mouse messages as the boundary's events, in the coordinates of lParam.
bool ToMouseEvent(UINT message, WPARAM wParam, LPARAM lParam, platform::MouseEvent& event);
platform::KeyEvent ToKeyEvent(WPARAM wParam);

}  // namespace platform::win32
