/*
 * Turns a GTK container into an owner-drawn control: static signal handlers translate GTK events
 * for m_events, and the draw handler gives it a canvas. Two regions limit what shows: m_shape, set
 * by the caller, and m_painted, found by the last paint in a colour-keyed window. CopyShape
 * combines them, and the parent hears through ChildShapeChanged when either is replaced. Pointer
 * capture is a seat grab, with m_grabSeat as its record.
 */
#include "platform/gtk/GtkCustomView.h"

#include <algorithm>

#include "platform/gtk/GtkCanvas.h"
#include "platform/gtk/GtkClientArea.h"
#include "platform/gtk/GtkInput.h"
#include "platform/gtk/GtkPixels.h"
#include "platform/gtk/GtkUi.h"
#include "platform/gtk/GObjectOwner.h"

namespace platform::gtk {

namespace {

// A fixed container with a window of its own: it paints and takes input like a
// drawing area, and can hold child controls (the server switch panel does).
GtkWidget* NewView() {
    // A GtkFixed has no GdkWindow by default, and the grab, the cursor and the hit test here all
    // need one. The flag has to be set before the widget is realized.
    GtkWidget* view = NewClientArea();
    gtk_widget_set_has_window(view, TRUE);
    gtk_widget_set_can_focus(view, TRUE);
    gtk_widget_add_events(view, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                    GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_KEY_PRESS_MASK |
                                    GDK_FOCUS_CHANGE_MASK);
    return view;
}

}  // namespace

GtkCustomView::GtkCustomView(GtkUi& ui, const ChildSpec& spec, WindowEvents& events)
    : GtkWindowBase(ui, &events, NewView(), spec.parent, 0, spec.controlId, spec.rect) {
    g_signal_connect(m_widget, "draw", G_CALLBACK(OnDraw), this);
    for (const char* signal : {"button-press-event", "button-release-event", "motion-notify-event"}) {
        g_signal_connect(m_widget, signal, G_CALLBACK(OnMouse), this);
    }
    g_signal_connect(m_widget, "leave-notify-event", G_CALLBACK(OnLeave), this);
    g_signal_connect(m_widget, "key-press-event", G_CALLBACK(OnKeyPress), this);
    g_signal_connect(m_widget, "focus-in-event", G_CALLBACK(OnFocusIn), this);
    g_signal_connect(m_widget, "focus-out-event", G_CALLBACK(OnFocusOut), this);
    g_signal_connect(m_widget, "grab-broken-event", G_CALLBACK(OnGrabBroken), this);
    // GTK's own "realize" handler runs first, so the GdkWindow exists by the time OnRealize sets
    // the cursor and the shape on it.
    g_signal_connect(m_widget, "realize", G_CALLBACK(OnRealize), this);
}

GtkCustomView::~GtkCustomView() {
    SetCapture(false);
    if (m_shape) cairo_region_destroy(m_shape);
    if (m_painted) cairo_region_destroy(m_painted);
}

// Its own arrow: a frame's sizing cursor must not show through.
void GtkCustomView::OnRealize(GtkWidget* widget, gpointer self) {
    GObjectOwner<GdkCursor> arrow(gdk_cursor_new_from_name(gtk_widget_get_display(widget), "default"));
    gdk_window_set_cursor(gtk_widget_get_window(widget), arrow.get());
    static_cast<GtkCustomView*>(self)->ApplyShape();
}

// Asking for the state already held does nothing, so each grab is released once. A grab can fail,
// or find no window or seat; m_grabSeat then stays null, and HasCapture is how a caller learns of
// it.
void GtkCustomView::SetCapture(bool capture) {
    if (capture == HasCapture() || !Alive()) return;
    if (!capture) {
        gdk_seat_ungrab(m_grabSeat);
        m_grabSeat = nullptr;
        return;
    }
    GdkWindow* window = gtk_widget_get_window(m_widget);
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(m_widget));
    if (!window || !seat) return;
    // This is a copy that must be freed below, or null when no event is being handled. It gives
    // the grab the time of the event that led to it.
    GdkEvent* current = gtk_get_current_event();
    if (gdk_seat_grab(seat, window, GDK_SEAT_CAPABILITY_ALL_POINTING, FALSE, nullptr, current, nullptr, nullptr) ==
        GDK_GRAB_SUCCESS) {
        m_grabSeat = seat;
    }
    if (current) gdk_event_free(current);
}

gboolean GtkCustomView::OnGrabBroken(GtkWidget*, GdkEvent*, gpointer self) {
    // The grab is already gone, so only the record is dropped; otherwise a later SetCapture(false)
    // would ungrab a seat this view no longer holds.
    static_cast<GtkCustomView*>(self)->m_grabSeat = nullptr;
    return FALSE;
}

bool GtkCustomView::IsUnderPointer() const {
    // An unrealized view has a null window, which would compare equal to the null GDK returns when
    // the pointer is over no window of this application.
    if (!Alive() || !gtk_widget_get_realized(m_widget)) return false;
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(m_widget));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return false;
    int x = 0;
    int y = 0;
    // GDK finds the window under the pointer (shapes included) even while we hold a grab.
    return gdk_device_get_window_at_position(pointer, &x, &y) == gtk_widget_get_window(m_widget);
}

bool GtkCustomView::SetToolTip(const std::string& text) {
    if (!Alive()) return false;
    gtk_widget_set_tooltip_text(m_widget, ValidUtf8(m_ui.Text().AnsiToUtf8(text)).get());
    return true;
}

cairo_region_t* GtkCustomView::CopyShape() const {
    // Null means no limit, and the colour-keyed window then counts the whole allocation. Otherwise
    // the caller owns the copy, in the view's own coordinates: a shape spanning x 0 to 50 and
    // paint spanning 10 to 60 give 10 to 50.
    if (!m_shape && !m_painted) return nullptr;
    cairo_region_t* shape = cairo_region_copy(m_painted ? m_painted : m_shape);
    if (m_painted && m_shape) cairo_region_intersect(shape, m_shape);
    return shape;
}

// The new region is in place before the parent is told, because a colour-keyed parent reads it
// back through CopyShape when it redraws.
void GtkCustomView::SetShape(const std::vector<Rect>& region) {
    if (m_shape) cairo_region_destroy(m_shape);
    m_shape = RectsRegion(region);
    ApplyShape();
    if (GtkWindowState* parent = Parent()) parent->ChildShapeChanged();
}

void GtkCustomView::ApplyShape() {
    if (!Alive() || !m_shape) return;
    gtk_widget_shape_combine_region(m_widget, m_shape);
    gtk_widget_input_shape_combine_region(m_widget, m_shape);
}

// The parent's handler comes last: it may destroy this control.
void GtkCustomView::NotifyClicked() {
    GtkWindowState* parent = Parent();
    if (parent && parent->Events()) parent->Events()->OnCommand(m_controlId);
}

int GtkCustomView::MaxCharWidth() const {
    if (!Alive()) return 0;
    PangoContext* context = gtk_widget_get_pango_context(m_widget);
    PangoFontMetrics* metrics =
        pango_context_get_metrics(context, pango_context_get_font_description(context), nullptr);
    // Widths stay in Pango units, 1024 to a pixel, until the return rounds up: a width of 8192 and
    // a wide glyph of 16385 give 17 pixels, not 16.
    int width = std::max(pango_font_metrics_get_approximate_char_width(metrics),
                         pango_font_metrics_get_approximate_digit_width(metrics));
    pango_font_metrics_unref(metrics);
    // The widest character a caption may hold: a full-width (CJK) one, as the
    // maximum width of a Windows font with such characters is.
    GObjectOwner<PangoLayout> layout(gtk_widget_create_pango_layout(m_widget, "\xE5\x9B\xBD"));
    int wide = 0;
    pango_layout_get_size(layout.get(), &wide, nullptr);
    return PANGO_PIXELS_CEIL(std::max(width, wide));
}

// FALSE: the container then draws the child controls over the paint.
gboolean GtkCustomView::OnDraw(GtkWidget*, cairo_t* cr, gpointer self) {
    static_cast<GtkCustomView*>(self)->Paint(cr);
    return FALSE;
}

// In a colour-keyed window the control paints as on Windows, over the key
// colour; its key-coloured pixels are left out of the window's shape, so the
// window below shows there.
void GtkCustomView::Paint(cairo_t* cr) {
    if (!m_events) return;
    // The clip is set before the two paths part, so it bounds the direct paint as well as the
    // copied layer.
    if (m_shape) {
        gdk_cairo_region(cr, m_shape);
        cairo_clip(cr);
    }
    Color key = 0;
    GtkWindowState* top = GtkWindowState::FromWidget(gtk_widget_get_toplevel(m_widget));
    // Without a key colour there is nothing to leave out, so the handler paints straight onto the
    // widget's context.
    if (!top || !top->ColorKey(key)) {
        GtkCanvas canvas(cr, m_ui.Text(), m_widget);
        m_events->OnPaint(canvas);
        return;
    }
    // An empty rectangle still gets at least one pixel each way: 0 by 20 becomes 1 by 20.
    cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(m_rect.Width(), 1),
                                                        std::max(m_rect.Height(), 1));
    cairo_t* layerCr = cairo_create(layer);
    SetSourceColor(layerCr, key);
    cairo_paint(layerCr);
    GtkCanvas canvas(layerCr, m_ui.Text(), m_widget);
    m_events->OnPaint(canvas);
    // The canvas still refers to this context, so nothing may be drawn through it from here on.
    cairo_destroy(layerCr);
    cairo_region_t* painted = ApplyColorKey(layer, key);
    // Only a changed region is reported. A colour-keyed parent answers ChildShapeChanged by
    // queueing a redraw, which paints this view again, so reporting each paint would never settle.
    if (!m_painted || !cairo_region_equal(m_painted, painted)) {
        if (m_painted) cairo_region_destroy(m_painted);
        m_painted = painted;
        if (GtkWindowState* parent = Parent()) parent->ChildShapeChanged();
    } else {
        cairo_region_destroy(painted);
    }
    // SOURCE replaces the pixels below, alpha included, where the default operator would blend the
    // layer over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, layer, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(layer);
}

gboolean GtkCustomView::OnMouse(GtkWidget*, GdkEvent* event, gpointer self) {
    auto* view = static_cast<GtkCustomView*>(self);
    MouseEvent mouse;
    // TRUE also for events that are not passed on, so they do not propagate to the containers
    // above.
    if (!view->m_events || !ToMouseEvent(*event, mouse)) return TRUE;
    double x = 0;
    double y = 0;
    gdk_event_get_coords(event, &x, &y);
    // Fractions are cut toward zero, so 12.9 becomes 12. During a grab the point can lie outside
    // the view and be negative.
    mouse.point = {static_cast<int>(x), static_cast<int>(y)};
    // A press takes the focus, as a button's does.
    if (mouse.action == MouseAction::Down && gtk_widget_get_can_focus(view->m_widget)) {
        gtk_widget_grab_focus(view->m_widget);
    }
    view->m_events->OnMouse(mouse);
    return TRUE;
}

gboolean GtkCustomView::OnLeave(GtkWidget*, GdkEventCrossing* event, gpointer self) {
    auto* view = static_cast<GtkCustomView*>(self);
    // INFERIOR means the pointer went into a child's window, so it is still within this view.
    if (event->detail == GDK_NOTIFY_INFERIOR || !view->m_events) return FALSE;
    MouseEvent mouse;
    mouse.action = MouseAction::Leave;
    view->m_events->OnMouse(mouse);
    return FALSE;
}

gboolean GtkCustomView::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
    auto* view = static_cast<GtkCustomView*>(self);
    const KeyEvent key = ToKeyEvent(*event);
    // Tab and the arrows stay with GTK's focus moves.
    if (key.key == 0x09 || (key.key >= 0x25 && key.key <= 0x28)) return FALSE;
    if (view->m_events) view->m_events->OnKeyDown(key);
    // Other keys count as handled even with no receiver, and go no further.
    return TRUE;
}

gboolean GtkCustomView::OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer self) {
    auto* view = static_cast<GtkCustomView*>(self);
    if (view->m_events) view->m_events->OnFocusGained();
    return FALSE;
}

gboolean GtkCustomView::OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer self) {
    auto* view = static_cast<GtkCustomView*>(self);
    if (view->m_events) view->m_events->OnFocusLost();
    return FALSE;
}

}  // namespace platform::gtk
