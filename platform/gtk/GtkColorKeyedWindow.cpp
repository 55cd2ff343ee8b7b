#include "platform/gtk/GtkColorKeyedWindow.h"

#include "platform/gtk/GtkCanvas.h"
#include "platform/gtk/GtkClientArea.h"
#include "platform/gtk/GtkPixels.h"
#include "platform/gtk/GtkUi.h"

namespace platform::gtk {

namespace {

GtkWidget* NewLayerWindow() {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_app_paintable(window, TRUE);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), TRUE);
    gtk_window_set_skip_pager_hint(GTK_WINDOW(window), TRUE);
    return window;
}

}  // namespace

GtkColorKeyedWindow::GtkColorKeyedWindow(GtkUi& ui, const TopLevelSpec& spec, Color keyColor, WindowEvents& events)
    : GtkWindowBase(ui, &events, NewLayerWindow(), nullptr, spec.owner, 0, spec.rect),
      m_keyColor(keyColor),
      m_area(NewClientArea()) {
    gtk_container_add(GTK_CONTAINER(m_widget), m_area);
    gtk_widget_show(m_area);
    g_signal_connect(m_widget, "draw", G_CALLBACK(OnDraw), this);
}

GtkColorKeyedWindow::~GtkColorKeyedWindow() {
    if (m_shape) cairo_region_destroy(m_shape);
}

void GtkColorKeyedWindow::ChildShapeChanged() {
    if (Alive()) gtk_widget_queue_draw(m_widget);
}

// The behaviour paints the whole layer as Windows would see it (opaque, the
// key colour where nothing else is); the window's shape then leaves out the
// key-coloured pixels. The children draw themselves after this.
gboolean GtkColorKeyedWindow::OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self) {
    auto* window = static_cast<GtkColorKeyedWindow*>(self);
    const int width = gtk_widget_get_allocated_width(widget);
    const int height = gtk_widget_get_allocated_height(widget);
    cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* layerCr = cairo_create(layer);
    SetSourceColor(layerCr, window->m_keyColor);
    cairo_paint(layerCr);
    if (window->m_events) {
        GtkCanvas canvas(layerCr, window->m_ui.Text(), widget);
        window->m_events->OnPaint(canvas);
    }
    cairo_destroy(layerCr);
    cairo_region_t* background = ApplyColorKey(layer, window->m_keyColor);

    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, layer, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(layer);

    window->UpdateInputShape(background);
    cairo_region_destroy(background);
    return FALSE;
}

void GtkColorKeyedWindow::UpdateInputShape(const cairo_region_t* background) {
    cairo_region_t* shape = cairo_region_copy(background);
    GList* children = gtk_container_get_children(GTK_CONTAINER(m_area));
    for (GList* item = children; item; item = item->next) {
        GtkWidget* child = GTK_WIDGET(item->data);
        if (!gtk_widget_get_visible(child)) continue;
        GtkAllocation allocation;
        gtk_widget_get_allocation(child, &allocation);
        GtkWindowState* state = GtkWindowState::FromWidget(child);
        cairo_region_t* childShape = state ? state->CopyShape() : nullptr;
        if (childShape) {
            cairo_region_translate(childShape, allocation.x, allocation.y);
            cairo_region_union(shape, childShape);
            cairo_region_destroy(childShape);
        } else {
            cairo_region_union_rectangle(shape, &allocation);
        }
    }
    g_list_free(children);
    // The window is its shape: what lies outside it is the window below's, to
    // see and to click, with or without a compositor.
    if (!m_shape || !cairo_region_equal(m_shape, shape)) {
        gtk_widget_shape_combine_region(m_widget, shape);
        gtk_widget_input_shape_combine_region(m_widget, shape);
        if (m_shape) cairo_region_destroy(m_shape);
        m_shape = shape;
        // GDK hands a toplevel's shape to X when it paints next; set during
        // this paint, it would wait for an unrelated redraw.
        gtk_widget_queue_draw(m_widget);
    } else {
        cairo_region_destroy(shape);
    }
}

void GtkColorKeyedWindow::OnClientMouse(const GdkEvent& event) {
    if (event.type == GDK_MOTION_NOTIFY) {
        EmitClientMouse(event, {static_cast<int>(event.motion.x), static_cast<int>(event.motion.y)});
    } else {
        EmitClientMouse(event, {static_cast<int>(event.button.x), static_cast<int>(event.button.y)});
    }
}

}  // namespace platform::gtk
