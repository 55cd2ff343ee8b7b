/* minimal-extension PAGE [TRIPS]: minimal-bridge.c over a web process
 * extension (bridge-extension.c, in the folder BRIDGE_EXTENSION_DIR names):
 * each window.external.JsCallClient('ping', n) of the page arrives as a user
 * message and is answered by one ("pong", n + 1) that the extension turns into
 * the page's pong(n + 1). What the bridge would cost without script in the UI
 * process. Prints the same line as bridge-bench. */
#include "bridge-trips.h"

static void Pong(Bench* bench, long n) {
    char text[32];
    g_snprintf(text, sizeof text, "%ld", n);
    webkit_web_view_send_message_to_page(bench->view, webkit_user_message_new("pong", g_variant_new("(s)", text)), NULL,
                                         NULL, NULL);
}

static gboolean OnPing(WebKitWebView* view, WebKitUserMessage* message, gpointer data) {
    (void)view;
    Bench* bench = data;
    if (g_strcmp0(webkit_user_message_get_name(message), "ping") != 0) return FALSE;
    const char* a = NULL;
    const char* text = NULL;
    g_variant_get(webkit_user_message_get_parameters(message), "(&s&s)", &a, &text);
    const long n = text ? strtol(text, NULL, 10) : -1;
    if (Counted(bench, n)) Pong(bench, n + 1);
    return TRUE;
}

static void OnLoad(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    (void)view;
    if (event == WEBKIT_LOAD_FINISHED) Pong(data, 0);
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    Bench bench = {0};
    gchar* page = StartBench(&bench, "minimal-extension", argc, argv);
    if (!page) return 2;

    webkit_web_context_set_web_extensions_directory(webkit_web_context_get_default(), g_getenv("BRIDGE_EXTENSION_DIR"));

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    GtkWidget* view = webkit_web_view_new();
    bench.view = WEBKIT_WEB_VIEW(view);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(view, "load-changed", G_CALLBACK(OnLoad), &bench);
    g_signal_connect(view, "user-message-received", G_CALLBACK(OnPing), &bench);
    webkit_web_view_load_html(bench.view, page, "http://127.0.0.1/bridge-page.html");
    gtk_widget_show_all(window);
    gtk_main();
    g_free(page);
    g_free(bench.cycles);
    return bench.failed;
}
