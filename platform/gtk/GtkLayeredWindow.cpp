/*
 * Shows a top-level window whose look and input shape both come from one picture with
 * transparency, and lets the user drag it. UpdateLayered replaces the stored surface and the
 * shape, and OnDraw paints that surface whenever GTK asks. BeginMoveDrag starts a move that
 * OnClientMouse then feeds with motion until a button release or a broken grab ends it; outside a
 * move, mouse events go on to the window's event receiver.
 */
#include "platform/gtk/GtkLayeredWindow.h"

#include "platform/gtk/GtkPixels.h"

namespace platform::gtk {

namespace {

GtkWidget* NewRgbaWindow() {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // The visual has to be chosen before the window is realized. Without an RGBA visual on the
    // screen the window keeps its default one.
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window))) {
        gtk_widget_set_visual(window, rgba);
    }
    gtk_widget_set_app_paintable(window, TRUE);
    return window;
}

bool PointerPosition(GtkWidget* widget, double& x, double& y) {
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return false;
    gdk_device_get_position_double(pointer, nullptr, &x, &y);
    return true;
}

}  // namespace

GtkLayeredWindow::GtkLayeredWindow(GtkUi& ui, const TopLevelSpec& spec, WindowEvents& events)
    : GtkWindowBase(ui, &events, NewRgbaWindow(), nullptr, spec.owner, 0, spec.rect) {
    g_signal_connect(m_widget, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(m_widget, "grab-broken-event", G_CALLBACK(OnGrabBroken), this);
}

GtkLayeredWindow::~GtkLayeredWindow() {
    // Gives back a pointer grab that is still held when the window goes away in the middle of a
    // move.
    EndDrag();
    if (m_surface) cairo_surface_destroy(m_surface);
}

// The whole picture at once, as UpdateLayeredWindow takes it: the window
// takes the picture's size, and its transparent pixels let input through.
void GtkLayeredWindow::UpdateLayered(const Picture& pixels) {
    if (!Alive() || !pixels.IsValid()) return;
    if (m_surface) cairo_surface_destroy(m_surface);
    m_surface = PictureSurface(pixels, false);
    cairo_region_t* region = AlphaRegion(pixels);
    gtk_widget_input_shape_combine_region(m_widget, region);
    cairo_region_destroy(region);
    if (pixels.width != m_rect.Width() || pixels.height != m_rect.Height()) {
        SetRect(Rect::FromSize(m_rect.left, m_rect.top, pixels.width, pixels.height));
    }
    gtk_widget_queue_draw(m_widget);
}

gboolean GtkLayeredWindow::OnDraw(GtkWidget*, cairo_t* cr, gpointer self) {
    auto* window = static_cast<GtkLayeredWindow*>(self);
    // SOURCE replaces what is there instead of blending over it, so transparent pixels also clear
    // the previous picture.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (window->m_surface) {
        cairo_set_source_surface(cr, window->m_surface, 0, 0);
    } else {
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
    }
    cairo_paint(cr);
    return TRUE;
}

void GtkLayeredWindow::BeginMoveDrag() {
    if (!Alive() || m_dragging || !gtk_widget_get_realized(m_widget)) return;
    double x = 0;
    double y = 0;
    GdkEvent* current = gtk_get_current_event();
    // A move started outside an event, or from one without root coordinates, takes the pointer's
    // position from the device.
    if (!current || !gdk_event_get_root_coords(current, &x, &y)) PointerPosition(m_widget, x, y);
    // Where the window was gripped: with its corner at (200, 100) and the pointer at (230, 110)
    // this is (30, 10), so a motion to (250, 130) proposes the corner (220, 120).
    m_dragOffset = {static_cast<int>(x) - m_rect.left, static_cast<int>(y) - m_rect.top};
    // The pointer stays ours until the button goes up, wherever it goes.
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(m_widget));
    if (seat && gdk_seat_grab(seat, gtk_widget_get_window(m_widget), GDK_SEAT_CAPABILITY_ALL_POINTING, FALSE,
                              nullptr, current, nullptr, nullptr) == GDK_GRAB_SUCCESS) {
        m_grabSeat = seat;
    }
    // gtk_get_current_event returned a copy, freed here once the grab has used it.
    if (current) gdk_event_free(current);
    // Set even when the grab was refused; m_grabSeat alone records whether there is one to
    // release.
    m_dragging = true;
}

void GtkLayeredWindow::OnClientMouse(const GdkEvent& event) {
    if (m_dragging) {
        // The move owns the pointer; the window sees none of it, as in a system move.
        if (event.type == GDK_MOTION_NOTIFY) DragTo(event.motion.x_root, event.motion.y_root);
        if (event.type == GDK_BUTTON_RELEASE) EndDrag();
        return;
    }
    if (event.type == GDK_MOTION_NOTIFY) {
        EmitClientMouse(event, {static_cast<int>(event.motion.x), static_cast<int>(event.motion.y)});
    } else {
        EmitClientMouse(event, {static_cast<int>(event.button.x), static_cast<int>(event.button.y)});
    }
}

void GtkLayeredWindow::DragTo(double rootX, double rootY) {
    Rect proposed = Rect::FromSize(static_cast<int>(rootX) - m_dragOffset.x, static_cast<int>(rootY) - m_dragOffset.y,
                                   m_rect.Width(), m_rect.Height());
    if (proposed == m_rect) return;
    // The handler may destroy this window. The local copy keeps the flag readable, and no member
    // is touched once it says false.
    const std::shared_ptr<bool> alive = m_alive;
    if (m_events) m_events->OnMoving(proposed);
    if (*alive && !(proposed == m_rect)) SetRect(proposed);
}

void GtkLayeredWindow::EndDrag() {
    // The seat is null when no grab is held, so a repeated call does nothing more.
    if (m_grabSeat) gdk_seat_ungrab(m_grabSeat);
    m_grabSeat = nullptr;
    m_dragging = false;
}

// Once the grab is lost the button's release may never arrive here, so the move ends now.
gboolean GtkLayeredWindow::OnGrabBroken(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<GtkLayeredWindow*>(self)->EndDrag();
    return FALSE;
}

}  // namespace platform::gtk
