#pragma once

#include "platform/Ui.h"
#include "platform/gtk/GtkWindowBase.h"

namespace platform::gtk {

// A GtkCheckButton; a toggle by the user (click or Space) reports
// OnCommand(control id) to the parent, a toggle by SetChecked does not.
class GtkCheckBox : public GtkWindowBase<CheckBox> {
public:
    GtkCheckBox(GtkUi& ui, const ChildSpec& spec);

    void SetChecked(bool checked) override;
    bool IsChecked() const override;

protected:
    void ApplyText(const std::string& utf8) override;

private:
    static void OnToggled(GtkToggleButton*, gpointer self);

    bool m_settingCheck = false;
};

}  // namespace platform::gtk
