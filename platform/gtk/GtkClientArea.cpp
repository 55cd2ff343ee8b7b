/*
 * Answers zero to both width and height queries through a GtkFixed subclass that is registered
 * with GObject on the first call to NewClientArea.
 */
#include "platform/gtk/GtkClientArea.h"

namespace platform::gtk {

namespace {

constexpr const char* kTypeName = "PlatformClientArea";

void NoSize(GtkWidget*, gint* minimum, gint* natural) {
    *minimum = 0;
    *natural = 0;
}

void ClassInit(gpointer klass, gpointer) {
    GtkWidgetClass* widgetClass = GTK_WIDGET_CLASS(klass);
    widgetClass->get_preferred_width = NoSize;
    widgetClass->get_preferred_height = NoSize;
}

GType ClientAreaType() {
    // The type system keeps the registration; look it up rather than hold it.
    GType type = g_type_from_name(kTypeName);
    if (type == 0) {
        // The subclass adds no fields, so the parent's class and instance sizes serve unchanged.
        // The name lookup keeps a second registration from being tried.
        type = g_type_register_static_simple(GTK_TYPE_FIXED, kTypeName, sizeof(GtkFixedClass), ClassInit,
                                             sizeof(GtkFixed), nullptr, static_cast<GTypeFlags>(0));
    }
    return type;
}

}  // namespace

GtkWidget* NewClientArea() { return GTK_WIDGET(g_object_new(ClientAreaType(), nullptr)); }

}  // namespace platform::gtk
