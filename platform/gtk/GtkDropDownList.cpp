/*
 * Keeps the original strings in m_items beside the combo box and changes both at the same index,
 * so texts and count remain available once the widget is gone. The selection lives in the widget
 * alone, with -1 for none.
 */
#include "platform/gtk/GtkDropDownList.h"

#include <algorithm>

#include "platform/DropDownOrder.h"
#include "platform/gtk/GtkTextStyle.h"
#include "platform/gtk/GtkUi.h"
#include "platform/gtk/GObjectOwner.h"

namespace platform::gtk {

GtkDropDownList::GtkDropDownList(GtkUi& ui, const ChildSpec& spec, bool sorted, const TextStyle& style)
    : GtkWindowBase(ui, nullptr, gtk_combo_box_text_new(), spec.parent, 0, spec.controlId, spec.rect),
      m_sorted(sorted) {
    ApplyTextStyle(m_widget, style);
    // Virtual calls made during base construction cannot reach this class's ChildSizeRequest, so
    // the rectangle is applied here.
    ApplyRect(spec.rect);
}

void GtkDropDownList::ChildSizeRequest(const Rect&, int&, int& height) const { height = -1; }

int GtkDropDownList::AddString(const std::string& text) {
    // upper_bound places an equal text after those present: a match for the entry at 1 goes in at
    // 2. The index is taken first because insert invalidates the iterator.
    auto at = m_sorted ? std::upper_bound(m_items.begin(), m_items.end(), text, DropDownOrder()) : m_items.end();
    const int index = static_cast<int>(at - m_items.begin());
    m_items.insert(at, text);
    if (Alive()) {
        gtk_combo_box_text_insert_text(GTK_COMBO_BOX_TEXT(m_widget), index,
                                       ValidUtf8(m_ui.Text().AnsiToUtf8(text)).get());
    }
    return index;
}

void GtkDropDownList::Clear() {
    m_items.clear();
    if (Alive()) gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(m_widget));
}

std::string GtkDropDownList::GetItemText(int index) const {
    return index >= 0 && index < GetCount() ? m_items[static_cast<std::size_t>(index)] : std::string();
}

int GtkDropDownList::GetCurSel() const { return Alive() ? gtk_combo_box_get_active(GTK_COMBO_BOX(m_widget)) : -1; }

void GtkDropDownList::SetCurSel(int index) {
    if (Alive()) gtk_combo_box_set_active(GTK_COMBO_BOX(m_widget), index >= 0 && index < GetCount() ? index : -1);
}

}  // namespace platform::gtk
