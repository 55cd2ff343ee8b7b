#include "platform/gtk/GtkCheckBox.h"

namespace platform::gtk {

GtkCheckBox::GtkCheckBox(GtkUi& ui, const ChildSpec& spec)
    : GtkWindowBase(ui, nullptr, gtk_check_button_new(), spec.parent, 0, spec.controlId, spec.rect) {
    g_signal_connect(m_widget, "toggled", G_CALLBACK(OnToggled), this);
}

void GtkCheckBox::SetChecked(bool checked) {
    if (!Alive()) return;
    m_settingCheck = true;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(m_widget), checked);
    m_settingCheck = false;
}

bool GtkCheckBox::IsChecked() const {
    return Alive() && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(m_widget));
}

void GtkCheckBox::ApplyText(const std::string& utf8) { gtk_button_set_label(GTK_BUTTON(m_widget), utf8.c_str()); }

// The parent's handler comes last: it may destroy this control.
void GtkCheckBox::OnToggled(GtkToggleButton*, gpointer self) {
    auto* box = static_cast<GtkCheckBox*>(self);
    if (box->m_settingCheck) return;
    GtkWindowState* parent = box->Parent();
    if (parent && parent->Events()) parent->Events()->OnCommand(box->m_controlId);
}

}  // namespace platform::gtk
