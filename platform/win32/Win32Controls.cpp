// The native child controls: check box, combo box, label and static picture.
#include "platform/win32/Win32CheckBox.h"
#include "platform/win32/Win32ComboBox.h"
#include "platform/win32/Win32Label.h"
#include "platform/win32/Win32StaticPicture.h"

#include <vector>

#include "platform/DropDownOrder.h"
#include "platform/win32/GdiCanvas.h"
#include "platform/win32/PaintBuffered.h"
#include "platform/win32/Win32Ui.h"

namespace platform::win32 {

namespace {
DWORD Visible(const platform::ChildSpec& spec) { return spec.visible ? WS_VISIBLE : 0; }
}  // namespace

bool Win32CheckBox::Create(const platform::ChildSpec& spec, HWND parent) {
    CreateArgs args;
    args.className = L"BUTTON";
    // BS_AUTOCHECKBOX flips the mark by itself on a click, so the parent has nothing to toggle
    // when WM_COMMAND arrives.
    args.style = WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX | Visible(spec);
    args.rect = spec.rect;
    args.parent = parent;
    args.controlId = spec.controlId;
    return CreateNative(args);
}

void Win32CheckBox::SetChecked(bool checked) {
    if (Hwnd()) ::SendMessageW(Hwnd(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool Win32CheckBox::IsChecked() const {
    return Hwnd() && ::SendMessageW(Hwnd(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool Win32ComboBox::Create(const platform::ChildSpec& spec, HWND parent, bool sorted,
                           const platform::TextStyle& style) {
    // The style and the brush are set before the window exists, so that its first request for
    // colours finds them.
    m_style = style;
    m_sorted = sorted;
    if (!style.transparent) m_background.Reset(::CreateSolidBrush(style.background));
    CreateArgs args;
    args.className = L"COMBOBOX";
    // No CBS_SORT: its locale's order differs from the other backends'; the
    // list inserts where DropDownOrder puts the text instead.
    args.style = WS_CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | Visible(spec);
    args.rect = spec.rect;  // the height is that of the dropped list
    args.parent = parent;
    args.controlId = spec.controlId;
    return CreateNative(args);
}

int Win32ComboBox::AddString(const std::string& text) {
    if (!Hwnd()) return -1;
    const std::wstring wide = AnsiToWide(text);
    // CB_INSERTSTRING appends at index -1, so an unsorted list keeps the order of the calls.
    const WPARAM at = m_sorted ? static_cast<WPARAM>(SortedPosition(text)) : static_cast<WPARAM>(-1);
    return static_cast<int>(::SendMessageW(Hwnd(), CB_INSERTSTRING, at, reinterpret_cast<LPARAM>(wide.c_str())));
}

// After the entries that do not come after text, as a sorted insert does.
int Win32ComboBox::SortedPosition(const std::string& text) const {
    // Binary search for the upper bound: entries before low do not come after text, entries from
    // high on do. This relies on the list being in order already. Adding "b" to a, b, c: middle 1
    // is not after it, so low becomes 2; middle 2 is, so high becomes 2, and the new entry goes
    // behind the equal one.
    int low = 0;
    int high = GetCount();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (platform::DropDownOrder()(text, GetItemText(middle))) high = middle;
        else low = middle + 1;
    }
    return low;
}

void Win32ComboBox::Clear() {
    // This drops the selection along with the entries, so GetCurSel gives -1 afterwards.
    if (Hwnd()) ::SendMessageW(Hwnd(), CB_RESETCONTENT, 0, 0);
}

int Win32ComboBox::GetCount() const {
    return Hwnd() ? static_cast<int>(::SendMessageW(Hwnd(), CB_GETCOUNT, 0, 0)) : 0;
}

std::string Win32ComboBox::GetItemText(int index) const {
    if (!Hwnd()) return std::string();
    // The length leaves out the terminator that CB_GETLBTEXT also writes, hence the one extra
    // element in the buffer below.
    const LRESULT length = ::SendMessageW(Hwnd(), CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    // An index out of range and an entry without text both give an empty string.
    if (length == CB_ERR || length <= 0) return std::string();
    std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1, L'\0');
    if (::SendMessageW(Hwnd(), CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data())) ==
        CB_ERR) {
        return std::string();
    }
    return WideToAnsi(text.data());
}

int Win32ComboBox::GetCurSel() const {
    if (!Hwnd()) return -1;
    const LRESULT selection = ::SendMessageW(Hwnd(), CB_GETCURSEL, 0, 0);
    return selection == CB_ERR ? -1 : static_cast<int>(selection);
}

void Win32ComboBox::SetCurSel(int index) {
    // Index -1 clears the selection. A selection set this way sends the parent no CBN_SELCHANGE.
    if (Hwnd()) ::SendMessageW(Hwnd(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

HBRUSH Win32ComboBox::OnControlColor(HDC dc) {
    ::SetTextColor(dc, m_style.text);
    if (m_style.transparent || !m_background.IsValid()) {
        ::SetBkMode(dc, TRANSPARENT);
        // Null means no brush of our own: OnMessage then hands the message to DefaultProc.
        return nullptr;
    }
    ::SetBkColor(dc, m_style.background);
    return static_cast<HBRUSH>(m_background.Get());
}

// The dropped list asks the combo box itself for its colours.
LRESULT Win32ComboBox::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CTLCOLORLISTBOX || message == WM_CTLCOLOREDIT || message == WM_CTLCOLORSTATIC) {
        // The message brings the DC in wParam and takes the brush as its result. The brush stays
        // ours, so m_background must outlive its use by the list.
        if (HBRUSH brush = OnControlColor(reinterpret_cast<HDC>(wParam))) return reinterpret_cast<LRESULT>(brush);
    }
    return DefaultProc(message, wParam, lParam);
}

bool Win32Label::Create(const platform::ChildSpec& spec, HWND parent, const std::string& text,
                        const platform::TextStyle& style) {
    m_style = style;
    if (!style.transparent) m_background.Reset(::CreateSolidBrush(style.background));
    // A named variable keeps the characters behind args.text alive until CreateNative has
    // returned.
    const std::wstring wide = AnsiToWide(text);
    CreateArgs args;
    args.className = L"STATIC";
    args.text = wide.c_str();
    // SS_NOPREFIX shows an "&" as it is instead of underlining the next letter. SS_NOTIFY is what
    // makes a static control report its clicks to the parent.
    args.style = WS_CHILD | SS_NOPREFIX | (style.centered ? SS_CENTER : SS_LEFT) | (style.notify ? SS_NOTIFY : 0) |
                 Visible(spec);
    args.rect = spec.rect;
    args.parent = parent;
    args.controlId = spec.controlId;
    return CreateNative(args);
}

void Win32Label::SetText(const std::string& text) {
    NativeWindow::SetText(text);
    // A transparent label draws no background: the parent repaints under it.
    if (Hwnd() && m_style.transparent) {
        RECT r{};
        ::GetWindowRect(Hwnd(), &r);
        // The rectangle is in screen coordinates, but InvalidateRect wants those of the parent's
        // client area. With that area starting at screen (100, 50), a label at (110, 70) is
        // invalidated at (10, 20).
        HWND parent = ::GetParent(Hwnd());
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        ::InvalidateRect(parent, &r, TRUE);
    }
}

HBRUSH Win32Label::OnControlColor(HDC dc) {
    ::SetTextColor(dc, m_style.text);
    if (m_style.transparent || !m_background.IsValid()) {
        ::SetBkMode(dc, TRANSPARENT);
        // The hollow brush paints nothing, so what the parent has drawn stays visible behind the
        // text. It is a stock object and needs no deletion.
        return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    }
    ::SetBkColor(dc, m_style.background);
    return static_cast<HBRUSH>(m_background.Get());
}

bool Win32StaticPicture::Create(const platform::ChildSpec& spec, HWND parent) {
    CreateArgs args;
    args.style = WS_CHILD | Visible(spec);
    args.rect = spec.rect;
    args.parent = parent;
    args.controlId = spec.controlId;
    return CreateNative(args);
}

LRESULT Win32StaticPicture::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint{};
            // BeginPaint also validates the update region; without it the system would keep
            // sending WM_PAINT.
            HDC dc = ::BeginPaint(Hwnd(), &paint);
            if (dc) Paint(dc);
            ::EndPaint(Hwnd(), &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            // Nonzero reports the background as erased. Paint has the parent draw it, and erasing
            // first would only flicker.
            return 1;
        case WM_NCHITTEST:
            return HTTRANSPARENT;  // the parent handles the pointer here
        default:
            return DefaultProc(message, wParam, lParam);
    }
}

// The parent paints its client area shifted so that the part under this
// window lands at (0, 0); the picture is blended on top.
void Win32StaticPicture::Paint(HDC dc) {
    RECT client{};
    ::GetClientRect(Hwnd(), &client);
    // The order matters: the parent's pixels must be in the memory DC before the picture is
    // blended over them.
    PaintBuffered(dc, client, [this](HDC memory) {
        HWND parent = ::GetParent(Hwnd());
        // Mapping this window's (0, 0) gives its place in the parent. At (30, 40) the origin
        // becomes (-30, -40), so the parent's pixel (30, 40) is drawn at (0, 0).
        POINT offset{0, 0};
        ::MapWindowPoints(Hwnd(), parent, &offset, 1);
        POINT oldOrigin{};
        ::SetViewportOrgEx(memory, -offset.x, -offset.y, &oldOrigin);
        ::SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
        ::SetViewportOrgEx(memory, oldOrigin.x, oldOrigin.y, nullptr);
        // The old origin is back by now, so the picture is placed in this window's own
        // coordinates, at its own size whatever the size of the window.
        GdiCanvas canvas(memory);
        canvas.BlendPicture(m_picture, platform::Rect::FromSize(0, 0, m_picture.width, m_picture.height));
    });
}

}  // namespace platform::win32
