/*
 * Translates the messages of one window into calls on a platform::WindowEvents object, and its
 * answers back into the results Windows expects. OnMessage offers each message to OnFrameMessage
 * first when the window has a custom frame, then goes through its own switch, and leaves what
 * remains to DefaultProc. WM_PAINT and WM_PRINTCLIENT meet in PaintInto, which draws through an
 * off-screen buffer, while mouse messages pass OnMouseMessage, which remembers in m_trackingLeave
 * whether a leave notice is pending.
 */
#include "platform/win32/EventWindow.h"


#include "platform/win32/GdiCanvas.h"
#include "platform/win32/GdiGuards.h"
#include "platform/win32/PaintBuffered.h"
#include "platform/win32/Win32Ui.h"

namespace platform::win32 {

namespace {
// The numbers are ordinals of system cursors, so they load with a null module handle; Arrow and
// values outside the enum share the final return.
WORD CursorResource(platform::Cursor cursor) {
    switch (cursor) {
        case platform::Cursor::SizeWestEast: return 32644;  // IDC_SIZEWE
        case platform::Cursor::SizeNorthSouth: return 32645;  // IDC_SIZENS
        case platform::Cursor::SizeNorthWestSouthEast: return 32642;  // IDC_SIZENWSE
        case platform::Cursor::SizeNorthEastSouthWest: return 32643;  // IDC_SIZENESW
        case platform::Cursor::Arrow: break;
    }
    return 32512;  // IDC_ARROW
}

platform::Rect FromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
void ToRect(const platform::Rect& from, RECT& to) { to = RECT{from.left, from.top, from.right, from.bottom}; }
}  // namespace

// Only the address of events is kept, so that object has to outlive the window's messages.
EventWindow::EventWindow(Win32Ui& ui, platform::WindowEvents& events, bool customFrame)
    : BaseWindow(ui), m_events(&events), m_customFrame(customFrame) {}

// Handlers may destroy this window (a click that closes it): after calling one,
// nothing of the object is touched again.
LRESULT EventWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Taken before a handler runs, because WM_SYSKEYDOWN still needs the handle when the object
    // may already be gone.
    HWND hwnd = Hwnd();
    if (m_customFrame) {
        bool handled = false;
        // The flag decides, not the result: 0 is a valid answer to a handled message, so it cannot
        // also mean "not handled".
        const LRESULT result = OnFrameMessage(message, wParam, lParam, handled);
        if (handled) return result;
    }
    switch (message) {
        case WM_PAINT:
            OnPaintMessage();
            return 0;
        case WM_PRINTCLIENT:
            // The sender supplies the device context in wParam, so there is no BeginPaint and
            // EndPaint pair here.
            PaintInto(reinterpret_cast<HDC>(wParam));
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the paint covers everything
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_MOUSEMOVE:
        case WM_MOUSELEAVE:
            OnMouseMessage(message, wParam, lParam);
            return 0;
        case WM_KEYDOWN:
            m_events->OnKeyDown(ToKeyEvent(wParam));
            return 0;
        case WM_SYSKEYDOWN:
            m_events->OnKeyDown(ToKeyEvent(wParam));
            // The default handling turns Alt+F4 into a close command, which comes back as WM_CLOSE
            // and so reaches OnCloseRequested. It is skipped when the key handler has destroyed
            // the window.
            return ::IsWindow(hwnd) ? ::DefWindowProcW(hwnd, message, wParam, lParam) : 0;  // Alt+F4 and the like
        case WM_SETFOCUS:
            m_events->OnFocusGained();
            return 0;
        case WM_KILLFOCUS:
            m_events->OnFocusLost();
            return 0;
        // The position is read from the window rather than from lParam, which holds the client
        // area's corner and not the outer one. Top-level windows report screen coordinates,
        // children those of the parent's client area: a child at screen (130, 90) in a parent
        // whose client area starts at (100, 50) reports (30, 40).
        case WM_MOVE: {
            RECT r{};
            ::GetWindowRect(hwnd, &r);
            if (::GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) {
                ::MapWindowPoints(nullptr, ::GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
            }
            m_events->OnMoved({r.left, r.top});
            return 0;
        }
        // lParam points to the rectangle the system is about to use. The handler edits a copy,
        // which is written back, and TRUE tells the system that the message was processed.
        case WM_MOVING: {
            auto* proposed = reinterpret_cast<RECT*>(lParam);
            platform::Rect rect = FromRect(*proposed);
            m_events->OnMoving(rect);
            ToRect(rect, *proposed);
            return TRUE;
        }
        case WM_SIZE:
            // The low word is the client width and the high word its height: 0x00C80140 gives 320
            // by 200. wParam is not looked at, so minimising arrives as a size of 0 by 0.
            m_events->OnResized({LOWORD(lParam), HIWORD(lParam)});
            return 0;
        case WM_CLOSE:
            // Not passed on to the default handling, which would destroy the window: whether it
            // closes is up to the handler.
            m_events->OnCloseRequested();
            return 0;
        // Menu choices also carry 0 in the high word, the value of BN_CLICKED, and so arrive as
        // commands too; accelerators carry 1 and are dropped.
        case WM_COMMAND:
            // Clicks only (BN_CLICKED, STN_CLICKED); other notifications have no event.
            if (HIWORD(wParam) == BN_CLICKED) m_events->OnCommand(LOWORD(wParam));
            return 0;
        case WM_HOTKEY:
            m_events->OnHotKey(static_cast<int>(wParam));
            return 0;
        case Win32Ui::kTrayCallbackMessage:
            m_events->OnTrayNotify(static_cast<int>(wParam), static_cast<unsigned>(lParam));
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
            // Windows asks the parent for a control's colours, so the question is handed to the
            // child's own object. Without such an object or a brush, the default colours apply.
            if (BaseWindow* child = FromHwnd(reinterpret_cast<HWND>(lParam))) {
                if (HBRUSH brush = child->OnControlColor(reinterpret_cast<HDC>(wParam))) {
                    return reinterpret_cast<LRESULT>(brush);
                }
            }
            break;
        default:
            break;
    }
    return DefaultProc(message, wParam, lParam);
}

LRESULT EventWindow::OnFrameMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    // Assumed handled from the start, so each return inside the switch keeps it true; only a break
    // reaches the end, where it is reset.
    handled = true;
    switch (message) {
        case WM_NCHITTEST:
            // These are screen coordinates and may be negative on a monitor left of or above the
            // primary one; the macros keep the sign, so a low word of 0xFFF6 is -10.
            return m_events->OnHitTest({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        case WM_SETCURSOR:
            // Child windows pass this message up to their parent; for those wParam differs and the
            // default handling goes on.
            if (reinterpret_cast<HWND>(wParam) == Hwnd()) {
                // Hit codes can be negative: without the cast to short, HTERROR (-2) would arrive
                // as 65534.
                const int hitCode = static_cast<short>(LOWORD(lParam));
                ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(CursorResource(m_events->OnQueryCursor(hitCode)))));
                return TRUE;
            }
            break;
        case WM_SIZING: {
            auto* proposed = reinterpret_cast<RECT*>(lParam);
            platform::Rect rect = FromRect(*proposed);
            m_events->OnSizing(rect);
            ToRect(rect, *proposed);
            return TRUE;
        }
        case WM_ACTIVATE: {
            HWND hwnd = Hwnd();
            const WORD state = LOWORD(wParam);
            m_events->OnActivate(state == WA_INACTIVE      ? platform::Activation::Inactive
                                 : state == WA_CLICKACTIVE ? platform::Activation::ClickActive
                                                           : platform::Activation::Active);
            // handled is still true here, so OnMessage returns at once without using the object.
            if (!::IsWindow(hwnd)) return 0;
            // The default handling focuses this window itself, which would undo
            // a focus the handler has just given back to one of its children.
            if (state != WA_INACTIVE && ::IsChild(hwnd, ::GetFocus())) return 0;
            return ::DefWindowProcW(hwnd, message, wParam, lParam);
        }
        case WM_NCLBUTTONDBLCLK:
            m_events->OnNonClientDoubleClick(static_cast<int>(wParam), {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            // Leaving out the default handling keeps a double click on the caption area from
            // maximising or restoring the window by itself.
            return 0;
        default:
            break;
    }
    handled = false;
    return 0;
}

void EventWindow::OnPaintMessage() {
    PAINTSTRUCT paint{};
    // BeginPaint also validates the update region; without it WM_PAINT would keep coming.
    HDC dc = ::BeginPaint(Hwnd(), &paint);
    if (dc) PaintInto(dc);
    ::EndPaint(Hwnd(), &paint);
}

void EventWindow::PaintInto(HDC dc) {
    RECT client{};
    ::GetClientRect(Hwnd(), &client);
    PaintBuffered(dc, client, [this](HDC memory) {
        // The font is selected before the canvas saves the context's state. The canvas goes first
        // at the end and restores that state, then the guard puts the previous font back.
        SelectedObject font(memory, m_ui.Font());
        GdiCanvas canvas(memory);
        m_events->OnPaint(canvas);
    });
}

void EventWindow::OnMouseMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    platform::MouseEvent event;
    if (!ToMouseEvent(message, wParam, lParam, event)) return;
    // A leave request is good for one WM_MOUSELEAVE, so the first move after each leave makes a
    // new one. If the request fails the flag stays false and the next move tries again.
    if (message == WM_MOUSEMOVE && !m_trackingLeave) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = Hwnd();
        m_trackingLeave = ::TrackMouseEvent(&track) != FALSE;
    } else if (message == WM_MOUSELEAVE) {
        m_trackingLeave = false;
    }
    // Comes last, after the tracking state is up to date, because the handler may destroy this
    // object.
    m_events->OnMouse(event);
}

}  // namespace platform::win32
