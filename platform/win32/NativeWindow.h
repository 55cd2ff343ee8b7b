#pragma once

#include "platform/win32/BaseWindow.h"
#include "platform/win32/WideText.h"

namespace platform::win32 {

// The operations every platform window has, on its HWND. Interface is the
// boundary's window type, Base the window class that handles the messages.
template <class Interface, class Base>
class NativeWindow : public Interface, public Base {
public:
    using Base::Base;

    platform::WindowId Id() const override { return this->Serial(); }

    void SetText(const std::string& text) override {
        if (this->Hwnd()) ::SetWindowTextW(this->Hwnd(), AnsiToWide(text).c_str());
    }

    std::string GetText() const override {
        if (!this->Hwnd()) return std::string();
        const int length = ::GetWindowTextLengthW(this->Hwnd());
        if (length <= 0) return std::string();
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        const int got = ::GetWindowTextW(this->Hwnd(), &text[0], length + 1);
        text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return WideToAnsi(text);
    }

    platform::Rect GetRect() const override {
        RECT r{};
        if (!this->Hwnd() || !::GetWindowRect(this->Hwnd(), &r)) return {};
        if (IsChild()) ::MapWindowPoints(nullptr, ::GetParent(this->Hwnd()), reinterpret_cast<POINT*>(&r), 2);
        return {r.left, r.top, r.right, r.bottom};
    }

    void SetRect(const platform::Rect& rect) override {
        if (!this->Hwnd()) return;
        ::SetWindowPos(this->Hwnd(), nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // A child shown goes over its siblings first: one that pops up (the server
    // panel) would otherwise stay under the page created before it, hidden
    // and out of the mouse's reach where both clip their siblings.
    void Show(platform::ShowCommand command) override {
        if (!this->Hwnd()) return;
        if (command != platform::ShowCommand::Hide && IsChild()) {
            ::SetWindowPos(this->Hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        ::ShowWindow(this->Hwnd(), ToShowCommand(command));
    }

    bool IsVisible() const override { return this->Hwnd() && ::IsWindowVisible(this->Hwnd()); }

    void Invalidate() override {
        if (this->Hwnd()) ::InvalidateRect(this->Hwnd(), nullptr, FALSE);
    }

    void SetRedraw(bool on) override {
        if (!this->Hwnd()) return;
        ::SendMessageW(this->Hwnd(), WM_SETREDRAW, on ? TRUE : FALSE, 0);
        if (on) ::RedrawWindow(this->Hwnd(), nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
    }

    void SetEnabled(bool enabled) override {
        if (this->Hwnd()) ::EnableWindow(this->Hwnd(), enabled ? TRUE : FALSE);
    }

    bool IsEnabled() const override { return this->Hwnd() && ::IsWindowEnabled(this->Hwnd()); }

    // Synchronous, as a dialog's own close is.
    void Close() override {
        if (this->Hwnd()) ::SendMessageW(this->Hwnd(), WM_CLOSE, 0, 0);
    }

    void SetFocus() override {
        if (this->Hwnd()) ::SetFocus(this->Hwnd());
    }

    static int ToShowCommand(platform::ShowCommand command) {
        switch (command) {
            case platform::ShowCommand::Hide: return SW_HIDE;
            case platform::ShowCommand::Show: return SW_SHOW;
            case platform::ShowCommand::ShowNormal: return SW_SHOWNORMAL;
            case platform::ShowCommand::Minimize: return SW_MINIMIZE;
            case platform::ShowCommand::Restore: return SW_RESTORE;
        }
        return SW_SHOW;
    }

protected:
    bool IsChild() const { return (::GetWindowLongPtrW(this->Hwnd(), GWL_STYLE) & WS_CHILD) != 0; }
};

}  // namespace platform::win32
