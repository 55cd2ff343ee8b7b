/*
 * Gives a self-drawn child window the manners of a push button. Messages pass the focus rule here
 * before they go on to EventWindow, and NotifyClicked reports a click to the parent in the form a
 * native button uses. The tooltip control is made by the first SetToolTip and reused by later
 * ones.
 */
#include "platform/win32/Win32CustomView.h"

#include "platform/win32/GdiGuards.h"
#include "platform/win32/Win32Ui.h"

namespace platform::win32 {

bool Win32CustomView::Create(const platform::ChildSpec& spec, HWND parent) {
    CreateArgs args;
    args.style = WS_CHILD | WS_CLIPSIBLINGS | (spec.visible ? WS_VISIBLE : 0);
    args.rect = spec.rect;
    args.parent = parent;
    args.controlId = spec.controlId;
    return CreateNative(args);
}

// A left press takes the focus, as a push button's does: the keys then reach
// this view and its parents (a toolbar's function keys) instead of a window
// that no longer has the player's attention.
LRESULT Win32CustomView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // In a window class with double clicks, the second press arrives as WM_LBUTTONDBLCLK instead
    // of WM_LBUTTONDOWN, so both count as a press.
    if ((message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) && Hwnd() && ::GetFocus() != Hwnd()) {
        ::SetFocus(Hwnd());
    }
    return EventWindow::OnMessage(message, wParam, lParam);
}

void Win32CustomView::SetCapture(bool capture) {
    if (!Hwnd()) return;
    // Only a capture held by this window is released; an unconditional release could end that of
    // another window.
    if (capture) ::SetCapture(Hwnd());
    else if (::GetCapture() == Hwnd()) ::ReleaseCapture();
}

bool Win32CustomView::HasCapture() const { return Hwnd() && ::GetCapture() == Hwnd(); }

bool Win32CustomView::IsUnderPointer() const {
    POINT cursor{};
    // WindowFromPoint names the window actually hit, so the answer is false where another window
    // covers this one.
    return Hwnd() && ::GetCursorPos(&cursor) && ::WindowFromPoint(cursor) == Hwnd();
}

bool Win32CustomView::SetToolTip(const std::string& text) {
    if (!Hwnd()) return false;
    m_toolTipText = AnsiToWide(text);
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;  // understood by every version of the common controls
    // TTF_IDISHWND makes uId a window handle, with the whole window as the tool. TTF_SUBCLASS lets
    // the tooltip watch the mouse messages itself, without relaying.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = Hwnd();
    tool.uId = reinterpret_cast<UINT_PTR>(Hwnd());
    tool.lpszText = &m_toolTipText[0];
    // The update finds its tool by hwnd and uId, so these must stay the same as when it was added.
    if (m_toolTip) {
        ::SendMessageW(m_toolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
        return true;
    }
    m_toolTip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Hwnd(), nullptr,
                                  m_ui.Instance(), nullptr);
    if (!m_toolTip) return false;
    return ::SendMessageW(m_toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)) != FALSE;
}

void Win32CustomView::SetShape(const std::vector<platform::Rect>& region) {
    if (!Hwnd()) return;
    // The shape grows from an empty region by union, so an empty list leaves no visible part.
    // Right and bottom edges are exclusive: 0 to 10 covers pixels 0 to 9.
    HRGN shape = ::CreateRectRgn(0, 0, 0, 0);
    if (!shape) return;
    for (const platform::Rect& r : region) {
        HRGN part = ::CreateRectRgn(r.left, r.top, r.right, r.bottom);
        if (!part) continue;
        ::CombineRgn(shape, shape, part, RGN_OR);
        ::DeleteObject(part);
    }
    // The system owns the region from here on.
    if (!::SetWindowRgn(Hwnd(), shape, TRUE)) ::DeleteObject(shape);
}

void Win32CustomView::NotifyClicked() {
    if (!Hwnd()) return;
    const int id = ::GetDlgCtrlID(Hwnd());
    ::SendMessageW(::GetParent(Hwnd()), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Hwnd()));
}

int Win32CustomView::MaxCharWidth() const {
    HDC dc = ::GetDC(Hwnd());
    if (!dc) return 0;
    // Zeroed, so that a failed query gives a width of 0.
    TEXTMETRICW metrics{};
    {
        SelectedObject font(dc, m_ui.Font());
        ::GetTextMetricsW(dc, &metrics);
    }
    ::ReleaseDC(Hwnd(), dc);
    return metrics.tmMaxCharWidth;
}

}  // namespace platform::win32
