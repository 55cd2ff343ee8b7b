/*
 * Runs the boundary suite on GtkUi. The constructor builds the Ui only if an X display opens, so
 * WhyNotRunning has to be asked before anything else touches m_ui. Keys are queued as GDK events
 * and handled once RunUntil turns the modal loop; pages are fetched from a loopback server that
 * the first LoadPage starts.
 */
#include "ThisBackend.h"

#include <gdk/gdkkeysyms.h>

#include "WebExtensionFolder.h"
#include "platform/gtk/GtkWindowState.h"

namespace conformance {

namespace {

bool DisplayOpen() {
    static const bool open = [] {
        // GDK heeds this only before a display is opened, so it has to come ahead of
        // gtk_init_check.
        gdk_set_allowed_backends("x11");
        return gtk_init_check(nullptr, nullptr) != FALSE;
    }();
    return open;
}

// The suite's keys: function keys and letters.
guint KeyvalOf(int key) {
    // Both ranges run in step: 0x74 - 0x70 = 4 gives GDK_KEY_F5.
    if (key >= platform::Key::kF1 && key <= platform::Key::kF12) return GDK_KEY_F1 + static_cast<guint>(key - 0x70);
    if (key >= 'A' && key <= 'Z') return GDK_KEY_a + static_cast<guint>(key - 'A');
    return GDK_KEY_VoidSymbol;
}

}  // namespace

ThisBackend::ThisBackend() {
    if (DisplayOpen()) m_ui = std::make_unique<platform::gtk::GtkUi>(m_codec, gtktest::WebExtensionFolder());
}

std::string ThisBackend::WhyNotRunning() const { return m_ui ? std::string() : "no X display"; }

bool ThisBackend::RunUntil(const std::function<bool()>& done) { return RunModalUntil(*m_ui, done); }

void ThisBackend::PressKey(platform::Window& focus, int key) {
    focus.SetFocus();
    auto* state = dynamic_cast<platform::gtk::GtkWindowState*>(&focus);
    if (!state || !state->Widget()) return;
    GdkWindow* target = gtk_widget_get_window(gtk_widget_get_toplevel(state->Widget()));
    if (!target) return;
    GdkDisplay* display = gdk_window_get_display(target);
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    // gdk_event_free drops a reference on the window, so the event needs one of its own.
    event->key.window = GDK_WINDOW(g_object_ref(target));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = KeyvalOf(key);
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    // GDK queues a copy, so this event is still ours to free.
    gdk_display_put_event(display, event);
    gdk_event_free(event);
}

platform::DocumentId ThisBackend::LoadPage(platform::WebView& view, const std::string& function) {
    if (!m_server) {
        m_server = std::make_unique<gtktest::LoopbackServer>();
        m_server->Routes().Get(R"(/page/(\w+))", [](const httplib::Request& request, httplib::Response& response) {
            const std::string name = request.matches[1];
            response.set_content("<!doctype html><script>function " + name + "() { return 1; }</script>",
                                 "text/html");
        });
        if (!m_server->Start()) return platform::kNoDocument;
    }
    // Taken before Navigate, so that the old document cannot pass for the new one.
    const platform::DocumentId before = view.TopDocument();
    view.Navigate(m_server->Url("/page/" + function));
    RunUntil([&] { return view.TopDocument() != before && view.HasScript(view.TopDocument()); });
    const platform::DocumentId loaded = view.TopDocument();
    // Tested again because RunUntil also comes back when its limit passes.
    return loaded != before && view.HasScript(loaded) ? loaded : platform::kNoDocument;
}

}  // namespace conformance
