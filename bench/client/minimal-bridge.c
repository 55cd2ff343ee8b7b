/* minimal-bridge PAGE [TRIPS]: the floor of the script bridge benchmark. One
 * WebKitGTK view shows PAGE (bridge-page.html); a script message handler takes
 * each window.external.JsCallClient('ping', n) of the page and answers it by
 * calling the page's pong(n + 1), TRIPS times after a warm-up. Prints the same
 * line as bridge-bench: the rate and the cycle times seen by the host. */
#include "bridge-trips.h"

/* The page's window.external, the least the engine needs to carry the call. */
static const char kExternal[] =
    "Object.defineProperty(window, 'external', { value: { JsCallClient: function () {"
    " window.webkit.messageHandlers.bench.postMessage(Array.prototype.slice.call(arguments).map(String)); } } });";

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
    JSCValue* number = jsc_value_object_get_property_at_index(message, 1);
    char* text = number ? jsc_value_to_string(number) : NULL;
    const long n = text ? strtol(text, NULL, 10) : -1;
    g_free(text);
    if (number) g_object_unref(number);
    if (Counted(bench, n)) Pong(bench, n + 1);
}

static void OnLoad(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    (void)view;
    /* Earlier load stages are ignored, since pong may not be defined yet; this call sets off the
       exchange. */
    if (event == WEBKIT_LOAD_FINISHED) Pong(data, 0);
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    Bench bench = {0};
    gchar* page = StartBench(&bench, "minimal-bridge", argc, argv);
    if (!page) return 2;

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    g_signal_connect(content, "script-message-received::bench", G_CALLBACK(OnPing), &bench);
    webkit_user_content_manager_register_script_message_handler(content, "bench");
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
