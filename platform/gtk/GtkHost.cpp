#include "platform/gtk/GtkHost.h"

#include "platform/gtk/GtkUi.h"
#include "platform/gtk/GtkWindowState.h"

namespace platform::gtk {

namespace {
constexpr const char* kWindowIdKey = "platform-window-id";
}  // namespace

GtkWidget* ChildContainerOf(platform::Window* parent) {
    GtkWindowState* state = GtkWindowState::FromWindow(parent);
    return state && state->Alive() ? state->ChildContainer() : nullptr;
}

// The Ui's own event handler has asked the chain already before GTK passed
// the event on to the widget; a widget asking again is told "not swallowed".
bool PreTranslateMouse(GtkWidget* widget, const platform::MouseEvent& screenEvent) {
    GtkWindowState* state = GtkWindowState::FromWidget(widget);
    if (!state || state->Ui().IsPreTranslated()) return false;
    return state->PreTranslateMouse(screenEvent);
}

bool PreTranslateKey(GtkWidget* widget, const platform::KeyEvent& key) {
    GtkWindowState* state = GtkWindowState::FromWidget(widget);
    if (!state || state->Ui().IsPreTranslated()) return false;
    return state->PreTranslateKey(key);
}

void SetWindowIdOf(GtkWidget* widget, platform::WindowId id) {
    g_object_set_data(G_OBJECT(widget), kWindowIdKey, reinterpret_cast<gpointer>(id));
}

platform::WindowId WindowIdOf(GtkWidget* widget) {
    for (GtkWidget* w = widget; w; w = gtk_widget_get_parent(w)) {
        if (gpointer id = g_object_get_data(G_OBJECT(w), kWindowIdKey)) return reinterpret_cast<platform::WindowId>(id);
    }
    return 0;
}

}  // namespace platform::gtk
