#include "GtkUiFixture.h"

#include "WebExtensionFolder.h"

#include <atomic>
#include <cstdlib>
#include <thread>

namespace gtktest {

bool GtkUiTest::s_displayOpen = false;

void GtkUiTest::SetUpTestSuite() {
    if (s_displayOpen) return;
    // Must come before GTK is initialised, which is when the backend is chosen.
    gdk_set_allowed_backends("x11");
    s_displayOpen = gtk_init_check(nullptr, nullptr);
}

void GtkUiTest::SetUp() {
    if (!s_displayOpen) GTEST_SKIP() << "no X display";
    ui = std::make_unique<platform::gtk::GtkUi>(codec, WebExtensionFolder());
    // The pointer starts away from every window of the test.
    Xdotool("mousemove 1270 1010");
}

void GtkUiTest::TearDown() {
    ui.reset();
    for (GtkWidget* backdrop : backdrops) gtk_widget_destroy(backdrop);
    backdrops.clear();
    // TearDown also runs after a skipped SetUp, when there may be no display to pump.
    if (s_displayOpen) Pump(20);
}

bool GtkUiTest::PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    const gint64 end = g_get_monotonic_time() + static_cast<gint64>(timeoutMs) * 1000;
    while (!done() && g_get_monotonic_time() < end) {
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
    }
    // Asked once more after the loop, so a condition that comes true right at the deadline still
    // counts.
    return done();
}

void GtkUiTest::Pump(int ms) {
    PumpUntil([] { return false; }, ms);
}

void GtkUiTest::Settle() {
    // Handling the events that a sync brings in can cause more drawing, so one round may not be
    // enough.
    for (int i = 0; i < 3; ++i) {
        gdk_display_sync(gdk_display_get_default());
        Pump(40);
    }
}

unsigned GtkUiTest::ScreenPixel(int x, int y) {
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, 1, 1);
    // No 0xRRGGBB colour has the top byte set, so a failed read cannot pass for a pixel.
    if (!pixbuf) return 0xFFFFFFFFu;
    const guchar* p = gdk_pixbuf_read_pixels(pixbuf);
    const unsigned rgb = (static_cast<unsigned>(p[0]) << 16) | (static_cast<unsigned>(p[1]) << 8) | p[2];
    g_object_unref(pixbuf);
    return rgb;
}

unsigned GtkUiTest::PixelOnceShown(int x, int y, unsigned rgb) {
    unsigned shown = 0;
    // The assignment inside the condition keeps the last colour read, which is what a timeout
    // returns.
    PumpUntil([&] { return (shown = ScreenPixel(x, y)) == rgb; });
    return shown;
}

void GtkUiTest::SaveScreen(const std::string& name) {
    GdkWindow* root = gdk_get_default_root_window();
    GdkPixbuf* pixbuf =
        gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
    if (!pixbuf) return;
    gdk_pixbuf_save(pixbuf, name.c_str(), "png", nullptr, nullptr);
    g_object_unref(pixbuf);
}

// GTK keeps running meanwhile: a drag must be answered while it happens.
bool GtkUiTest::Xdotool(const std::string& arguments) {
    // Sends GTK's queued requests first, so the input meets the windows as the test left them.
    gdk_display_flush(gdk_display_get_default());
    std::atomic<int> status{-1};
    std::atomic<bool> done{false};
    std::thread runner([&] {
        status = std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str());
        done = true;
    });
    PumpUntil([&] { return done.load(); }, 20000);
    // The runner writes to locals of this function, so it is joined even when the pump has timed
    // out.
    runner.join();
    return status == 0;
}

GtkWidget* GtkUiTest::Backdrop(const platform::Rect& rect, unsigned rgb, int* presses) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_move(GTK_WINDOW(window), rect.left, rect.top);
    gtk_window_set_default_size(GTK_WINDOW(window), rect.Width(), rect.Height());
    gtk_widget_set_app_paintable(window, TRUE);
    // The draw handler needs the colour after this function returns; the copy is deleted when the
    // handler is disconnected.
    auto* colour = new unsigned(rgb);
    g_signal_connect_data(
        window, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer data) -> gboolean {
            const unsigned c = *static_cast<unsigned*>(data);
            cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
            cairo_paint(cr);
            return TRUE;
        }),
        colour, +[](gpointer data, GClosure*) { delete static_cast<unsigned*>(data); }, static_cast<GConnectFlags>(0));
    gtk_widget_add_events(window, GDK_BUTTON_PRESS_MASK);
    // The counter is written through the caller's pointer, so it has to outlive the window.
    g_signal_connect(window, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                         ++*static_cast<int*>(data);
                         return TRUE;
                     }),
                     presses);
    gtk_widget_show(window);
    // TearDown destroys the window, so the caller must not.
    backdrops.push_back(window);
    return window;
}

}  // namespace gtktest
