#pragma once

#include "platform/win32/HandleOwner.h"
#include "platform/win32/NativeWindow.h"
#include "platform/Ui.h"

namespace platform::win32 {

// A native drop-down list in the given colours; a sorted one keeps
// DropDownOrder, like the other backends.
class Win32ComboBox : public NativeWindow<platform::ComboBox, BaseWindow> {
public:
    using NativeWindow::NativeWindow;
    bool Create(const platform::ChildSpec& spec, HWND parent, bool sorted, const platform::TextStyle& style);

    int AddString(const std::string& text) override;
    void Clear() override;
    int GetCount() const override;
    std::string GetItemText(int index) const override;
    int GetCurSel() const override;
    void SetCurSel(int index) override;
    HBRUSH OnControlColor(HDC dc) override;

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int SortedPosition(const std::string& text) const;

    bool m_sorted = false;
    platform::TextStyle m_style;
    GdiObject m_background;
};

}  // namespace platform::win32
