#pragma once

#include "platform/Ui.h"
#include "platform/gtk/GtkWindowBase.h"

namespace platform::gtk {

// A borderless, resizable top-level window that draws and hit-tests its own
// frame. A press where OnHitTest says caption moves the window once the
// pointer drags, a press on a sizing border resizes it by that edge (both by
// the window manager, or by GDK where none runs); the handler's minimum size
// from OnSizing goes to the window manager as a size hint for the drag. Its
// children sit in a GtkFixed over the painted background.
class GtkPopupWindow : public GtkWindowBase<TopWindow> {
public:
    GtkPopupWindow(GtkUi& ui, const TopLevelSpec& spec, WindowEvents& events);

    Placement GetPlacement() const override;
    void SetPlacement(const Placement& placement) override;
    Rect GetClientRect() const override { return m_rect; }
    bool IsMinimized() const override { return GtkWindowState::IsMinimized(); }
    void SetOpacity(int alpha) override;
    void BringToForeground() override;

    GtkWidget* ChildContainer() const override { return m_area; }

protected:
    void OnClientMouse(const GdkEvent& event) override;
    void BeforeApplyRect() override { SetMinimumSizeHint(false); }

private:
    static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self);
    static gboolean OnLeave(GtkWidget*, GdkEventCrossing* event, gpointer self);
    void ShowCursor(Cursor cursor);
    void OnPress(const GdkEventButton& event, int hitCode);
    void BeginResize(const GdkEventButton& event, GdkWindowEdge edge);
    void SetMinimumSizeHint(bool on);

    GtkWidget* m_area;
    Cursor m_cursor = Cursor::Arrow;
    // A left press on the caption: the move starts once the pointer drags,
    // so that a double click is still a double click.
    bool m_movePending = false;
    GdkEventButton m_movePress{};
    bool m_sizeHinted = false;
};

}  // namespace platform::gtk
