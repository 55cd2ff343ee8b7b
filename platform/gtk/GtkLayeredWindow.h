#pragma once

#include "platform/Ui.h"
#include "platform/gtk/GtkWindowBase.h"

namespace platform::gtk {

// The per-pixel-alpha window: an undecorated RGBA window that shows its
// picture with the picture's alpha (over the desktop where a compositor runs,
// over black where none does) and takes input only where alpha is above 0.
// Its move drag is our own, so the behaviour's OnMoving holds the window where
// it wants it at every step.
class GtkLayeredWindow : public GtkWindowBase<LayeredWindow> {
public:
    GtkLayeredWindow(GtkUi& ui, const TopLevelSpec& spec, WindowEvents& events);
    ~GtkLayeredWindow() override;

    void UpdateLayered(const Picture& pixels) override;
    void BeginMoveDrag() override;

    bool IsDragging() const { return m_dragging; }

protected:
    void OnClientMouse(const GdkEvent& event) override;

private:
    static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self);
    static gboolean OnGrabBroken(GtkWidget*, GdkEvent*, gpointer self);
    void DragTo(double rootX, double rootY);
    void EndDrag();

    cairo_surface_t* m_surface = nullptr;
    bool m_dragging = false;
    // Where the pointer holds the window, from its top-left corner.
    Point m_dragOffset;
    GdkSeat* m_grabSeat = nullptr;
};

}  // namespace platform::gtk
