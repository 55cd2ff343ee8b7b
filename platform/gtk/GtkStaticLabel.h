#pragma once

#include <string>

#include "platform/Ui.h"
#include "platform/gtk/GtkWindowBase.h"

namespace platform::gtk {

// A static text (GtkLabel) in the style's colours, wrapping at its width. A
// notifying label sits in a GtkEventBox and reports a press as
// OnCommand(control id) to the parent; any other label has no input window
// of its own, so the parent gets its clicks, as with Windows' static controls.
class GtkStaticLabel : public GtkWindowBase<Window> {
public:
    GtkStaticLabel(GtkUi& ui, const ChildSpec& spec, const std::string& text, const TextStyle& style);

protected:
    void ApplyText(const std::string& utf8) override;

private:
    GtkStaticLabel(GtkUi& ui, const ChildSpec& spec, const std::string& text, const TextStyle& style,
                   GtkWidget* label);
    static gboolean OnPress(GtkWidget*, GdkEventButton* event, gpointer self);

    GtkWidget* m_label;
};

}  // namespace platform::gtk
