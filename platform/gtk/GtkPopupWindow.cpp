/*
 * Paints a frameless top-level window and sorts its mouse input into client events for the handler
 * and moves or resizes that GTK starts. The handler's OnHitTest decides which one an event is. A
 * caption press is only remembered until the pointer has travelled far enough, while a border
 * press starts the resize at once. The minimum-size hint set for that resize is dropped at the
 * first motion with neither the left nor the right button held, or through BeforeApplyRect.
 */
#include "platform/gtk/GtkPopupWindow.h"

#include <algorithm>
#include <cmath>

#include "platform/gtk/GtkCanvas.h"
#include "platform/gtk/GtkClientArea.h"
#include "platform/gtk/GtkUi.h"
#include "platform/gtk/GObjectOwner.h"

namespace platform::gtk {

namespace {

// Pixels the pointer travels with the button down before a caption press
// becomes a move.
constexpr double kDragThreshold = 3;

// The names are CSS cursor names, which gdk_cursor_new_from_name accepts.
const char* CursorName(Cursor cursor) {
    switch (cursor) {
        case Cursor::SizeWestEast: return "ew-resize";
        case Cursor::SizeNorthSouth: return "ns-resize";
        case Cursor::SizeNorthWestSouthEast: return "nwse-resize";
        case Cursor::SizeNorthEastSouthWest: return "nesw-resize";
        case Cursor::Arrow: break;
    }
    return "default";
}

// Writes edge only when it returns true; for the caption, the client area and any other code the
// caller's variable stays as it was.
bool EdgeOf(int hitCode, GdkWindowEdge& edge) {
    switch (hitCode) {
        case HitTest::kLeft: edge = GDK_WINDOW_EDGE_WEST; return true;
        case HitTest::kRight: edge = GDK_WINDOW_EDGE_EAST; return true;
        case HitTest::kTop: edge = GDK_WINDOW_EDGE_NORTH; return true;
        case HitTest::kTopLeft: edge = GDK_WINDOW_EDGE_NORTH_WEST; return true;
        case HitTest::kTopRight: edge = GDK_WINDOW_EDGE_NORTH_EAST; return true;
        case HitTest::kBottom: edge = GDK_WINDOW_EDGE_SOUTH; return true;
        case HitTest::kBottomLeft: edge = GDK_WINDOW_EDGE_SOUTH_WEST; return true;
        case HitTest::kBottomRight: edge = GDK_WINDOW_EDGE_SOUTH_EAST; return true;
        default: return false;
    }
}

// Screen coordinates, with fractions cut toward zero. An event that carries no coordinates gives
// (0, 0).
Point RootPoint(const GdkEvent& event) {
    double x = 0;
    double y = 0;
    gdk_event_get_root_coords(&event, &x, &y);
    return {static_cast<int>(x), static_cast<int>(y)};
}

// Relative to the GDK window that received the event, in contrast to RootPoint.
Point WindowPoint(const GdkEvent& event) {
    double x = 0;
    double y = 0;
    gdk_event_get_coords(&event, &x, &y);
    return {static_cast<int>(x), static_cast<int>(y)};
}

}  // namespace

GtkPopupWindow::GtkPopupWindow(GtkUi& ui, const TopLevelSpec& spec, WindowEvents& events)
    : GtkWindowBase(ui, &events, gtk_window_new(GTK_WINDOW_TOPLEVEL), nullptr, spec.owner, 0, spec.rect),
      m_area(NewClientArea()) {
    // Stops GTK from painting the theme's background, which leaves the whole surface to OnDraw.
    gtk_widget_set_app_paintable(m_widget, TRUE);
    gtk_window_set_resizable(GTK_WINDOW(m_widget), TRUE);
    gtk_container_add(GTK_CONTAINER(m_widget), m_area);
    gtk_widget_show(m_area);
    gtk_widget_add_events(m_widget, GDK_ENTER_NOTIFY_MASK);
    g_signal_connect(m_widget, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(m_widget, "leave-notify-event", G_CALLBACK(OnLeave), this);
}

Placement GtkPopupWindow::GetPlacement() const {
    Placement placement;
    placement.normal = m_rect;
    placement.show = m_minimized ? ShowCommand::Minimize : ShowCommand::ShowNormal;
    return placement;
}

void GtkPopupWindow::SetPlacement(const Placement& placement) {
    // The rectangle goes first, so that a window which becomes visible here does so at its new
    // place.
    SetRect(placement.normal);
    Show(placement.show);
}

void GtkPopupWindow::SetOpacity(int alpha) {
    // GTK takes 0.0 to 1.0: 128 becomes about 0.5, and 300 is clamped to 255 and so to 1.0.
    if (Alive()) gtk_widget_set_opacity(m_widget, std::clamp(alpha, 0, 255) / 255.0);
}

void GtkPopupWindow::BringToForeground() {
    if (Alive()) gtk_window_present(GTK_WINDOW(m_widget));
}

// A dialog's background is erased black before the behaviour paints, as the
// windows of this program ask Windows to.
gboolean GtkPopupWindow::OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self) {
    auto* window = static_cast<GtkPopupWindow*>(self);
    // The save and restore pair keeps the black source from leaking into the canvas that the
    // handler draws with.
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    if (window->m_events) {
        GtkCanvas canvas(cr, window->m_ui.Text(), widget);
        window->m_events->OnPaint(canvas);
    }
    // FALSE lets GTK's own draw handler run next, which draws the children on top of what was
    // painted here.
    return FALSE;
}

void GtkPopupWindow::ShowCursor(Cursor cursor) {
    // Before the widget is realized there is no GDK window to carry a cursor. m_cursor is left
    // unchanged in that case, so a later call with the same cursor still takes effect.
    if (cursor == m_cursor || !gtk_widget_get_realized(m_widget)) return;
    m_cursor = cursor;
    GObjectOwner<GdkCursor> native(gdk_cursor_new_from_name(gtk_widget_get_display(m_widget), CursorName(cursor)));
    gdk_window_set_cursor(gtk_widget_get_window(m_widget), native.get());
}

// Over a child the frame's cursor must not stay.
gboolean GtkPopupWindow::OnLeave(GtkWidget*, GdkEventCrossing*, gpointer self) {
    static_cast<GtkPopupWindow*>(self)->ShowCursor(Cursor::Arrow);
    return FALSE;
}

void GtkPopupWindow::OnClientMouse(const GdkEvent& event) {
    if (!m_events) return;
    // The handler may destroy this window inside OnHitTest. The local copy keeps the flag readable
    // after that, when the members can no longer be touched.
    const std::shared_ptr<bool> alive = m_alive;
    const int hitCode = m_events->OnHitTest(RootPoint(event));
    if (!*alive) return;
    switch (event.type) {
        case GDK_MOTION_NOTIFY: {
            // The window manager may keep the button release of a drag it ran, so the end of a
            // move or resize is recognised by the first motion without a held button.
            if (!(event.motion.state & (GDK_BUTTON1_MASK | GDK_BUTTON3_MASK))) {
                m_movePending = false;
                SetMinimumSizeHint(false);
            }
            // The straight distance from the press counts: from (100, 100), a motion to (102, 102)
            // is about 2.8 and still a click, while (103, 100) is 3 and starts the move.
            if (m_movePending && std::hypot(event.motion.x_root - m_movePress.x_root,
                                            event.motion.y_root - m_movePress.y_root) >= kDragThreshold) {
                m_movePending = false;
                // The drag gets the position and time of the original press, not of this motion,
                // so the window stays under the point where it was grabbed.
                gtk_window_begin_move_drag(GTK_WINDOW(m_widget), static_cast<gint>(m_movePress.button),
                                           static_cast<gint>(m_movePress.x_root),
                                           static_cast<gint>(m_movePress.y_root), m_movePress.time);
                return;
            }
            ShowCursor(m_events->OnQueryCursor(hitCode));
            if (*alive && hitCode == HitTest::kClient) EmitClientMouse(event, WindowPoint(event));
            return;
        }
        case GDK_BUTTON_PRESS:
            OnPress(event.button, hitCode);
            return;
        case GDK_2BUTTON_PRESS:
            // GDK sends an ordinary second press before this event, and that press has armed the
            // move again. Without the reset, a small jitter after a double click would drag the
            // window.
            m_movePending = false;
            if (hitCode == HitTest::kClient) {
                EmitClientMouse(event, WindowPoint(event));
            } else if (event.button.button == GDK_BUTTON_PRIMARY) {
                m_events->OnNonClientDoubleClick(hitCode, RootPoint(event));
            }
            return;
        case GDK_BUTTON_RELEASE:
            m_movePending = false;
            if (hitCode == HitTest::kClient) EmitClientMouse(event, WindowPoint(event));
            return;
        default:
            return;
    }
}

void GtkPopupWindow::OnPress(const GdkEventButton& event, int hitCode) {
    if (hitCode == HitTest::kClient) {
        // EmitClientMouse takes the general event union, so the button event is wrapped in one.
        GdkEvent copy{};
        copy.button = event;
        EmitClientMouse(copy, {static_cast<int>(event.x), static_cast<int>(event.y)});
        return;
    }
    // On the frame only the left button acts; presses of the others are dropped.
    if (event.button != GDK_BUTTON_PRIMARY) return;
    GdkWindowEdge edge;
    if (hitCode == HitTest::kCaption) {
        m_movePending = true;
        m_movePress = event;
    } else if (EdgeOf(hitCode, edge)) {
        BeginResize(event, edge);
    }
}

void GtkPopupWindow::BeginResize(const GdkEventButton& event, GdkWindowEdge edge) {
    // The hint must be in place before the drag begins, because the drag is limited by the hints
    // known at that time.
    SetMinimumSizeHint(true);
    gtk_window_begin_resize_drag(GTK_WINDOW(m_widget), edge, static_cast<gint>(event.button),
                                 static_cast<gint>(event.x_root), static_cast<gint>(event.y_root), event.time);
}

// The handler's answer to an empty proposal is the smallest size it allows.
// The hint holds while the user sizes the window and goes afterwards, so that
// the behaviour's own moves and sizes are never limited by it.
void GtkPopupWindow::SetMinimumSizeHint(bool on) {
    // Buttonless motion calls this each time with false, so an unchanged state has to return
    // early.
    if (on == m_sizeHinted || !m_events) return;
    GdkGeometry geometry{};
    if (on) {
        // An empty rectangle at the window's corner is offered for sizing. If the handler grows it
        // to 200 by 120, that becomes the minimum; if it leaves it empty, the minimum is 1 by 1.
        Rect probe = Rect::FromSize(m_rect.left, m_rect.top, 0, 0);
        m_events->OnSizing(probe);
        geometry.min_width = std::max(probe.Width(), 1);
        geometry.min_height = std::max(probe.Height(), 1);
    }
    // An empty mask withdraws the limit, as GTK then treats no field of the geometry as set.
    const GdkWindowHints mask = on ? GDK_HINT_MIN_SIZE : static_cast<GdkWindowHints>(0);
    gtk_window_set_geometry_hints(GTK_WINDOW(m_widget), nullptr, on ? &geometry : nullptr, mask);
    // GTK passes hints on at its next layout; the drag starts now.
    if (GdkWindow* native = gtk_widget_get_window(m_widget)) gdk_window_set_geometry_hints(native, &geometry, mask);
    m_sizeHinted = on;
}

}  // namespace platform::gtk
