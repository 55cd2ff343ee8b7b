#pragma once

#include "platform/Ui.h"
#include "platform/gtk/GtkWindowBase.h"

namespace platform::gtk {

// The owner-drawn child control (the skin button): a GtkDrawingArea that
// reports pointer, key and focus events, captures the pointer with a seat
// grab, shows a tooltip and can be clipped to a region.
class GtkCustomView : public GtkWindowBase<CustomView> {
public:
    GtkCustomView(GtkUi& ui, const ChildSpec& spec, WindowEvents& events);
    ~GtkCustomView() override;

    void SetCapture(bool capture) override;
    bool HasCapture() const override { return m_grabSeat != nullptr; }
    bool IsUnderPointer() const override;
    bool SetToolTip(const std::string& text) override;
    void SetShape(const std::vector<Rect>& region) override;
    void NotifyClicked() override;
    int MaxCharWidth() const override;

    cairo_region_t* CopyShape() const override;
    GtkWidget* ChildContainer() const override { return m_widget; }

private:
    static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self);
    static gboolean OnMouse(GtkWidget*, GdkEvent* event, gpointer self);
    static gboolean OnLeave(GtkWidget*, GdkEventCrossing* event, gpointer self);
    static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer self);
    static gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer self);
    static gboolean OnGrabBroken(GtkWidget*, GdkEvent*, gpointer self);
    static void OnRealize(GtkWidget*, gpointer self);
    void ApplyShape();
    void Paint(cairo_t* cr);

    GdkSeat* m_grabSeat = nullptr;
    cairo_region_t* m_shape = nullptr;
    // In a colour-keyed window: the pixels of the last paint that are not the key.
    cairo_region_t* m_painted = nullptr;
};

}  // namespace platform::gtk
