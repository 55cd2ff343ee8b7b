/* minimal-extension PAGE [TRIPS]: minimal-bridge.c over a web process
 * extension (bridge-extension.c, in the folder BRIDGE_EXTENSION_DIR names):
 * each window.external.JsCallClient('ping', n) of the page arrives as a user
 * message and is answered by one ("pong", n + 1) that the extension turns into
 * the page's pong(n + 1). What the bridge would cost without script in the UI
 * process. Prints the same line as bridge-bench. */
#include <gtk/gtk.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

enum { kWarmUp = 200 };

typedef struct {
    WebKitWebView* view;
    long trips;
    long next;
    gint64 last;
    gint64 first;
    gint64* cycles;
    int failed;
} Bench;

static int CompareTimes(const void* a, const void* b) {
    const gint64 x = *(const gint64*)a, y = *(const gint64*)b;
    return x < y ? -1 : x > y;
}

static double Percentile(const gint64* sorted, long count, double p) {
    long rank = (long)(p * (double)count + 0.999999);
    if (rank < 1) rank = 1;
    return (double)sorted[rank - 1] / 1000.0;
}

static void Finish(Bench* bench, const char* error) {
    if (error) {
        g_printerr("minimal-extension: %s\n", error);
        bench->failed = 1;
    } else {
        const double seconds = (double)(bench->last - bench->first) / 1e6;
        qsort(bench->cycles, (size_t)bench->trips, sizeof(gint64), CompareTimes);
        g_print("trips %ld rate %.0f p50_ms %.3f p99_ms %.3f\n", bench->trips, (double)bench->trips / seconds,
                Percentile(bench->cycles, bench->trips, 0.50), Percentile(bench->cycles, bench->trips, 0.99));
    }
    gtk_main_quit();
}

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
    const gint64 now = g_get_monotonic_time();
    const char* a = NULL;
    const char* text = NULL;
    g_variant_get(webkit_user_message_get_parameters(message), "(&s&s)", &a, &text);
    const long n = text ? strtol(text, NULL, 10) : -1;
    if (n != bench->next) {
        Finish(bench, "a ping out of order");
        return TRUE;
    }
    if (n == kWarmUp) bench->first = now;
    if (n > kWarmUp) bench->cycles[n - kWarmUp - 1] = now - bench->last;
    bench->last = now;
    if (n == kWarmUp + bench->trips) {
        Finish(bench, NULL);
        return TRUE;
    }
    bench->next = n + 1;
    Pong(bench, n + 1);
    return TRUE;
}

static void OnLoad(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    (void)view;
    if (event == WEBKIT_LOAD_FINISHED) Pong(data, 0);
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc < 2) {
        g_printerr("usage: minimal-extension PAGE [TRIPS]\n");
        return 2;
    }
    gchar* page = NULL;
    if (!g_file_get_contents(argv[1], &page, NULL, NULL)) {
        g_printerr("minimal-extension: cannot read %s\n", argv[1]);
        return 2;
    }
    Bench bench = {0};
    bench.trips = argc > 2 ? strtol(argv[2], NULL, 10) : 2000;
    if (bench.trips < 1) bench.trips = 1;
    bench.cycles = g_new0(gint64, bench.trips);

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
