/*
 * Builds a web view inside the client area of spec.parent, or returns null if that has no
 * container, with a filter that offers mouse and key input to the window chain before the engine.
 */
#include "platform/gtk/GtkHost.h"
#include "platform/gtk/GtkInput.h"
#include "platform/gtk/GtkWebView.h"

namespace platform::gtk {

namespace {

// Mouse buttons and keys on the page go through the window chain first.
bool PreTranslate(GtkWidget* widget, const GdkEvent& event) {
    if (event.type == GDK_KEY_PRESS) return PreTranslateKey(widget, ToKeyEvent(event.key));
    MouseEvent mouse;
    if (!ToMouseEvent(event, mouse)) return false;
    double x = 0;
    double y = 0;
    // The chain expects screen coordinates, while the event's own are relative to its window;
    // fractions of a pixel are cut off.
    gdk_event_get_root_coords(&event, &x, &y);
    mouse.point = {static_cast<int>(x), static_cast<int>(y)};
    return PreTranslateMouse(widget, mouse);
}

}  // namespace

std::unique_ptr<GtkWebView> CreateGtkWebView(const platform::ChildSpec& spec, platform::WebViewEvents& events,
                                             const GtkWebViewOptions& options) {
    GtkWidget* container = ChildContainerOf(spec.parent);
    if (!container) return nullptr;
    auto view = std::make_unique<GtkWebView>(container, spec, events, PreTranslate, options);
    SetWindowIdOf(view->HostWidget(), view->Id());
    return view;
}

}  // namespace platform::gtk
