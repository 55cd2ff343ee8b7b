#pragma once

#include "platform/Ui.h"
#include "platform/gtk/GtkWindowBase.h"

namespace platform::gtk {

// The control layer laid over a layered window (no taskbar entry, above its
// owner) whose pixels of exactly the key colour are see-through and let input
// pass to the window below. Its children (skin buttons, web views) sit in a
// GtkFixed. The window's shape (bounding and input) is the union of the
// painted pixels that are not the key and the children's shapes, so it works
// the same with or without a compositor.
class GtkColorKeyedWindow : public GtkWindowBase<Window> {
public:
    GtkColorKeyedWindow(GtkUi& ui, const TopLevelSpec& spec, Color keyColor, WindowEvents& events);
    ~GtkColorKeyedWindow() override;

    GtkWidget* ChildContainer() const override { return m_area; }
    bool ColorKey(Color& key) const override {
        key = m_keyColor;
        return true;
    }
    void ChildShapeChanged() override;

protected:
    void OnClientMouse(const GdkEvent& event) override;

private:
    static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self);
    void UpdateInputShape(const cairo_region_t* background);

    Color m_keyColor;
    GtkWidget* m_area;
    cairo_region_t* m_shape = nullptr;
};

}  // namespace platform::gtk
