/* bridge-extension: the web process half of minimal-extension.c. Each
 * window.external.JsCallClient(...) of the page's top document goes to the UI
 * process as a user message ("ping", its arguments as strings); each "pong" (n)
 * the UI sends calls the page's pong(n). No script runs in the UI process. */
#include <webkit2/webkit-web-extension.h>

static void Ping(GPtrArray* arguments, WebKitWebPage* page) {
    char* code = arguments->len > 0 ? jsc_value_to_string(g_ptr_array_index(arguments, 0)) : g_strdup("");
    char* n = arguments->len > 1 ? jsc_value_to_string(g_ptr_array_index(arguments, 1)) : g_strdup("");
    webkit_web_page_send_message_to_view(page, webkit_user_message_new("ping", g_variant_new("(ss)", code, n)), NULL,
                                         NULL, NULL);
    g_free(code);
    g_free(n);
}

/* The top document's window.external, and its script context kept for the pongs. */
static void OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer data) {
    (void)data;
    if (!webkit_frame_is_main_frame(frame)) return;
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    JSCValue* ping = jsc_value_new_function_variadic(context, NULL, G_CALLBACK(Ping), page, NULL, G_TYPE_NONE);
    jsc_context_set_value(context, "benchPing", ping);
    g_object_unref(ping);
    JSCValue* done = jsc_context_evaluate(context,
        "Object.defineProperty(window, 'external', { value: { JsCallClient: function () {"
        " benchPing.apply(null, Array.prototype.slice.call(arguments).map(String)); } } });", -1);
    g_object_unref(done);
    g_object_set_data_full(G_OBJECT(page), "bench-context", context, g_object_unref);
}

static gboolean OnMessage(WebKitWebPage* page, WebKitUserMessage* message, gpointer data) {
    (void)data;
    JSCContext* context = g_object_get_data(G_OBJECT(page), "bench-context");
    if (!context || g_strcmp0(webkit_user_message_get_name(message), "pong") != 0) return FALSE;
    const char* n = NULL;
    g_variant_get(webkit_user_message_get_parameters(message), "(&s)", &n);
    JSCValue* pong = jsc_context_get_value(context, "pong");
    JSCValue* answer = jsc_value_function_call(pong, G_TYPE_STRING, n, G_TYPE_NONE);
    g_object_unref(answer);
    g_object_unref(pong);
    return TRUE;
}

static void OnPageCreated(WebKitWebExtension* extension, WebKitWebPage* page, gpointer data) {
    (void)extension;
    (void)data;
    g_signal_connect(page, "user-message-received", G_CALLBACK(OnMessage), NULL);
}

G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
    g_signal_connect(extension, "page-created", G_CALLBACK(OnPageCreated), NULL);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(OnWindowObjectCleared),
                     NULL);
}
