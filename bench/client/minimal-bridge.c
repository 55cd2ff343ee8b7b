/* minimal-bridge PAGE [TRIPS]: the floor of the script bridge benchmark. One
 * WebKitGTK view shows PAGE (bridge-page.html); a script message handler takes
 * each window.external.JsCallClient('ping', n) of the page and answers it by
 * calling the page's pong(n + 1), TRIPS times after a warm-up. Prints the same
 * line as bridge-bench: the rate and the cycle times seen by the host. */
#include <gtk/gtk.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

/* Pings 0 to 200 are answered but not recorded; ping 200 starts the clock, so with 2000 trips the
   run ends at ping 2200. */
enum { kWarmUp = 200 };

/* The page's window.external, the least the engine needs to carry the call. */
static const char kExternal[] =
    "Object.defineProperty(window, 'external', { value: { JsCallClient: function () {"
    " window.webkit.messageHandlers.bench.postMessage(Array.prototype.slice.call(arguments).map(String)); } } });";

typedef struct {
    WebKitWebView* view;
    long trips;
    /* The number the next ping must carry; it also keeps the index into cycles in range. */
    long next;
    /* Arrival time of the previous ping, in microseconds on the monotonic clock. */
    gint64 last;
    gint64 first;
    /* One entry per measured trip, in arrival order until Finish sorts it in place. */
    gint64* cycles;
    int failed;
} Bench;

static int CompareTimes(const void* a, const void* b) {
    const gint64 x = *(const gint64*)a, y = *(const gint64*)b;
    /* Compared rather than subtracted, since a 64-bit difference cut down to int could change
       sign. */
    return x < y ? -1 : x > y;
}

static double Percentile(const gint64* sorted, long count, double p) {
    /* Nearest rank, rounded up: 0.99 of 2000 is rank 1980, index 1979. The times must be sorted
       and count at least 1; the result goes from microseconds to milliseconds. */
    long rank = (long)(p * (double)count + 0.999999);
    if (rank < 1) rank = 1;
    return (double)sorted[rank - 1] / 1000.0;
}

static void Finish(Bench* bench, const char* error) {
    if (error) {
        g_printerr("minimal-bridge: %s\n", error);
        bench->failed = 1;
    } else {
        /* From ping kWarmUp to ping kWarmUp + trips there are exactly trips cycles, so the rate
           divides trips by this span. */
        const double seconds = (double)(bench->last - bench->first) / 1e6;
        qsort(bench->cycles, (size_t)bench->trips, sizeof(gint64), CompareTimes);
        g_print("trips %ld rate %.0f p50_ms %.3f p99_ms %.3f\n", bench->trips, (double)bench->trips / seconds,
                Percentile(bench->cycles, bench->trips, 0.50), Percentile(bench->cycles, bench->trips, 0.99));
    }
    gtk_main_quit();
}

/* Success only releases the returned value, because the page's next ping drives the run, not this
   completion. An error, such as a throwing pong, ends the run. */
static void Answered(GObject* source, GAsyncResult* result, gpointer data) {
    GError* error = NULL;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (value) g_object_unref(value);
    if (error) {
        Finish(data, error->message);
        g_error_free(error);
    }
}

/* The number travels as a string under the key "n", which the script body sees as its parameter n.
   The dictionary copies the text, so the local buffer may go out of scope. */
static void Pong(Bench* bench, long n) {
    GVariantDict arguments;
    g_variant_dict_init(&arguments, NULL);
    char text[32];
    g_snprintf(text, sizeof text, "%ld", n);
    g_variant_dict_insert(&arguments, "n", "s", text);
    webkit_web_view_call_async_javascript_function(bench->view, "return pong(n);", -1, g_variant_dict_end(&arguments),
                                                   NULL, NULL, NULL, Answered, bench);
}

static void OnPing(WebKitUserContentManager* manager, WebKitJavascriptResult* result, gpointer data) {
    (void)manager;
    Bench* bench = data;
    JSCValue* message = webkit_javascript_result_get_js_value(result);
    /* Taken before the message is unpacked, so that work counts towards the cycle this ping
       begins. */
    const gint64 now = g_get_monotonic_time();
    /* The message is the array kExternal posts: the call name at index 0, the number at 1. It is
       borrowed from result, while number and text are owned here and released. */
    JSCValue* number = jsc_value_object_get_property_at_index(message, 1);
    char* text = number ? jsc_value_to_string(number) : NULL;
    const long n = text ? strtol(text, NULL, 10) : -1;
    g_free(text);
    if (number) g_object_unref(number);
    /* A repeated or skipped ping ends the run, as its time would not measure one cycle. */
    if (n != bench->next) {
        Finish(bench, "a ping out of order");
        return;
    }
    if (n == kWarmUp) bench->first = now;
    /* Must run before last is overwritten. Ping 201 stores the time since ping 200 at index 0; the
       final ping fills index trips - 1. */
    if (n > kWarmUp) bench->cycles[n - kWarmUp - 1] = now - bench->last;
    bench->last = now;
    if (n == kWarmUp + bench->trips) {
        Finish(bench, NULL);
        return;
    }
    bench->next = n + 1;
    Pong(bench, n + 1);
}

static void OnLoad(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    (void)view;
    /* Earlier load stages are ignored, since pong may not be defined yet; this call sets off the
       exchange. */
    if (event == WEBKIT_LOAD_FINISHED) Pong(data, 0);
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc < 2) {
        g_printerr("usage: minimal-bridge PAGE [TRIPS]\n");
        return 2;
    }
    gchar* page = NULL;
    if (!g_file_get_contents(argv[1], &page, NULL, NULL)) {
        g_printerr("minimal-bridge: cannot read %s\n", argv[1]);
        return 2;
    }
    /* The callbacks keep this address, so it has to live until gtk_main returns. Zeroing makes 0
       the first ping expected. */
    Bench bench = {0};
    bench.trips = argc > 2 ? strtol(argv[2], NULL, 10) : 2000;
    /* Text that is no number parses as 0 and becomes 1, as Percentile needs at least one time. */
    if (bench.trips < 1) bench.trips = 1;
    bench.cycles = g_new0(gint64, bench.trips);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    /* Connected before registering, so no message can arrive unheard. The name "bench" must match
       here, in the registration and in kExternal. */
    g_signal_connect(content, "script-message-received::bench", G_CALLBACK(OnPing), &bench);
    webkit_user_content_manager_register_script_message_handler(content, "bench");
    /* Injected at document start so that window.external is in place before the page's own scripts
       run. */
    WebKitUserScript* script = webkit_user_script_new(kExternal, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
    bench.view = WEBKIT_WEB_VIEW(view);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(view, "load-changed", G_CALLBACK(OnLoad), &bench);
    webkit_web_view_load_html(bench.view, page, "http://127.0.0.1/bridge-page.html");
    gtk_widget_show_all(window);
    gtk_main();
    g_free(page);
    g_free(bench.cycles);
    return bench.failed;
}
