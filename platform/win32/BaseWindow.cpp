/*
 * Ties each native window handle to a C++ object and routes the window's messages to that object's
 * virtual OnMessage. CreateNative makes the window, and the object is found again through user
 * data for windows of the own class or through the subclass data for native controls. Both routes
 * call Link once and end in Unlink, either at WM_NCDESTROY or in the destructor, whichever comes
 * first. After that m_hwnd is null and the object lives on without a window. The free functions at
 * the end turn raw mouse and key messages into platform events.
 */
#include "platform/win32/BaseWindow.h"


#include "platform/win32/Win32Ui.h"

namespace platform::win32 {

namespace {
// Marks our windows, of our class or subclassed, for FromHwnd.
constexpr const wchar_t* kObjectProperty = L"SkinnedClient.Window";
}  // namespace

// Registration happens while derived parts do not exist yet. m_hwnd is declared before m_serial,
// so it is already null at this point.
BaseWindow::BaseWindow(Win32Ui& ui) : m_ui(ui), m_serial(ui.RegisterWindow(*this)) {}

BaseWindow::~BaseWindow() {
    m_ui.UnregisterWindow(m_serial);
    if (!m_hwnd) return;
    // Messages sent while the window goes must not reach an object that is
    // half destroyed.
    HWND hwnd = m_hwnd;
    // Unlink sets m_hwnd to null, which is why the handle was copied first.
    Unlink();
    ::DestroyWindow(hwnd);
}

bool BaseWindow::RegisterWindowClass(HINSTANCE instance, const wchar_t* name, HICON icon) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // Without this style Windows sends two plain clicks, and ToMouseEvent would get no
    // double-click messages from this class.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &BaseWindow::WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.lpszClassName = name;
    // A class that already exists counts as success, so a repeated call is harmless but keeps the
    // icon of the first registration.
    return ::RegisterClassExW(&windowClass) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

BaseWindow* BaseWindow::FromHwnd(HWND hwnd) {
    return hwnd ? static_cast<BaseWindow*>(::GetPropW(hwnd, kObjectProperty)) : nullptr;
}

bool BaseWindow::CreateNative(const CreateArgs& args) {
    if (m_hwnd) return false;
    const bool ownClass = args.className == nullptr;
    const wchar_t* className = ownClass ? Win32Ui::kWindowClass : args.className;
    // This parameter of CreateWindowExW is a control id for child windows but a menu handle for
    // others, so the id is passed only with WS_CHILD.
    const HMENU menu = (args.style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(args.controlId)) : nullptr;
    // For the own class OnMessage already runs inside this call, so a derived object must be ready
    // for messages before it calls CreateNative.
    HWND hwnd = ::CreateWindowExW(args.exStyle, className, args.text, args.style, args.rect.left, args.rect.top,
                                  args.rect.Width(), args.rect.Height(), args.parent, menu, m_ui.Instance(),
                                  ownClass ? this : nullptr);
    if (!hwnd) return false;
    if (!ownClass) {
        Link(hwnd);
        // The control has handled its creation messages by now, so OnMessage does not see them for
        // subclassed windows.
        m_subclassed = ::SetWindowSubclass(hwnd, &BaseWindow::SubclassProc, 1, reinterpret_cast<DWORD_PTR>(this));
        ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_ui.Font()), FALSE);
    }
    return true;
}

void BaseWindow::Link(HWND hwnd) {
    m_hwnd = hwnd;
    ::SetPropW(hwnd, kObjectProperty, this);
}

void BaseWindow::Unlink() {
    if (!m_hwnd) return;
    ::RemovePropW(m_hwnd, kObjectProperty);
    if (m_subclassed) ::RemoveWindowSubclass(m_hwnd, &BaseWindow::SubclassProc, 1);
    else ::SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
    m_subclassed = false;
    m_hwnd = nullptr;
}

LRESULT BaseWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefaultProc(message, wParam, lParam);
}

LRESULT BaseWindow::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A handler may destroy its own window and then ask for default processing; by then Unlink has
    // cleared the handle.
    if (!m_hwnd) return 0;
    if (m_subclassed) return ::DefSubclassProc(m_hwnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hwnd, message, wParam, lParam);
}

LRESULT CALLBACK BaseWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* self = static_cast<BaseWindow*>(create->lpCreateParams);
        if (self) {
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
            self->Link(hwnd);
        }
    }
    // Top-level windows get WM_GETMINMAXINFO before WM_NCCREATE, when no object is linked yet;
    // such messages take the default path.
    auto* self = reinterpret_cast<BaseWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    // The last message a window receives: it unlinks the object and is not passed on to OnMessage.
    if (message == WM_NCDESTROY) {
        self->Unlink();
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return self->OnMessage(message, wParam, lParam);
}

LRESULT CALLBACK BaseWindow::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                          DWORD_PTR data) {
    auto* self = reinterpret_cast<BaseWindow*>(data);
    if (message == WM_NCDESTROY) {
        self->Unlink();
        return ::DefSubclassProc(hwnd, message, wParam, lParam);
    }
    return self->OnMessage(message, wParam, lParam);
}

bool ToMouseEvent(UINT message, WPARAM wParam, LPARAM lParam, platform::MouseEvent& event) {
    using platform::MouseAction;
    using platform::MouseButton;
    switch (message) {
        case WM_LBUTTONDOWN: event.action = MouseAction::Down; event.button = MouseButton::Left; break;
        case WM_LBUTTONUP: event.action = MouseAction::Up; event.button = MouseButton::Left; break;
        case WM_LBUTTONDBLCLK: event.action = MouseAction::DoubleClick; event.button = MouseButton::Left; break;
        case WM_RBUTTONDOWN: event.action = MouseAction::Down; event.button = MouseButton::Right; break;
        case WM_RBUTTONUP: event.action = MouseAction::Up; event.button = MouseButton::Right; break;
        case WM_RBUTTONDBLCLK: event.action = MouseAction::DoubleClick; event.button = MouseButton::Right; break;
        case WM_MOUSEMOVE: event.action = MouseAction::Move; event.button = MouseButton::None; break;
        case WM_MOUSELEAVE: event.action = MouseAction::Leave; event.button = MouseButton::None; break;
        default: return false;
    }
    // The macros keep the sign, which matters while the mouse is captured: a low word of 0xFFF6 is
    // x = -10, not 65526.
    event.point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    event.shift = (wParam & MK_SHIFT) != 0;
    event.ctrl = (wParam & MK_CONTROL) != 0;
    return true;
}

platform::KeyEvent ToKeyEvent(WPARAM wParam) {
    platform::KeyEvent key;
    key.key = static_cast<int>(wParam);
    // A negative value means the high bit is set: the key is down as of the message being handled,
    // not at this very moment.
    key.ctrl = ::GetKeyState(VK_CONTROL) < 0;
    key.shift = ::GetKeyState(VK_SHIFT) < 0;
    key.alt = ::GetKeyState(VK_MENU) < 0;
    return key;
}

}  // namespace platform::win32
