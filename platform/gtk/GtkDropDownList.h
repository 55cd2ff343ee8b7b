#pragma once

#include <string>
#include <vector>

#include "platform/Ui.h"
#include "platform/gtk/GtkWindowBase.h"

namespace platform::gtk {

// The drop-down list (a GtkComboBoxText). It keeps the entries' texts as the
// behaviour gave them (skin code page); a sorted list inserts in DropDownOrder.
// Only the width of its rectangle counts: the height of a Windows combo box is
// its open list's, and GTK sizes both itself.
class GtkDropDownList : public GtkWindowBase<ComboBox> {
public:
    GtkDropDownList(GtkUi& ui, const ChildSpec& spec, bool sorted, const TextStyle& style);

    int AddString(const std::string& text) override;
    void Clear() override;
    int GetCount() const override { return static_cast<int>(m_items.size()); }
    std::string GetItemText(int index) const override;
    int GetCurSel() const override;
    void SetCurSel(int index) override;

protected:
    void ChildSizeRequest(const Rect& rect, int& width, int& height) const override;

private:
    bool m_sorted;
    std::vector<std::string> m_items;
};

}  // namespace platform::gtk
