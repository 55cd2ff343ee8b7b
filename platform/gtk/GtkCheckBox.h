#pragma once

#include "platform/Ui.h"
#include "platform/gtk/GtkWindowBase.h"

namespace platform::gtk {

// A GtkCheckButton; a toggle by the user (click or Space) reports
// OnCommand(control id) to the parent, a toggle by SetChecked does not.
// Its tick is drawn here rather than taken from the icon theme, whose symbolic
// icon is an SVG: that would load an SVG renderer (megabytes) for one mark.
class GtkCheckBox : public GtkWindowBase<CheckBox> {
public:
    GtkCheckBox(GtkUi& ui, const ChildSpec& spec);

    void SetChecked(bool checked) override;
    bool IsChecked() const override;

protected:
    void ApplyText(const std::string& utf8) override;

private:
    static void OnToggled(GtkToggleButton*, gpointer self);
    static gboolean DrawTick(GtkWidget* widget, cairo_t* cr, gpointer);

    bool m_settingCheck = false;
};

}  // namespace platform::gtk
