#include "platform/gtk/extension/WebProcessBridge.h"

#include <utility>

#include "platform/gtk/GtkWebExtensionProtocol.h"

namespace platform::gtk::extension {

namespace {

// The page's main frame, as its bridge world last started there.
constexpr const char* kTopFrameKey = "qvbridge-top-frame";

void FreeWeakRef(gpointer data) {
    auto* weak = static_cast<GWeakRef*>(data);
    g_weak_ref_clear(weak);
    g_free(weak);
}

// Takes the reference a JSC call handed out.
void Drop(JSCValue* value) {
    if (value) g_object_unref(value);
}

bool TakesOneString(WebKitUserMessage* message) {
    GVariant* parameters = webkit_user_message_get_parameters(message);
    return parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)"));
}

// What the view said of a message: null, or why it refused it.
JSCValue* RefusalOf(JSCContext* context, GObject* page, GAsyncResult* result) {
    GError* error = nullptr;
    WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, &error);
    if (!reply) {
        JSCValue* why = jsc_value_new_string(context, error ? error->message : "no answer");
        if (error) g_error_free(error);
        return why;
    }
    GVariant* parameters = webkit_user_message_get_parameters(reply);
    const char* refusal = "no answer";
    if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ms)"))) g_variant_get(parameters, "(m&s)", &refusal);
    JSCValue* why = refusal ? jsc_value_new_string(context, refusal) : jsc_value_new_null(context);
    g_object_unref(reply);
    return why;
}

}  // namespace

WebProcessBridge::WebProcessBridge(WebKitWebExtension* extension, std::string topCall, std::string router)
    : m_world(webkit_script_world_new_with_name(kWorld)), m_topCall(std::move(topCall)), m_router(std::move(router)) {
    g_signal_connect(extension, "page-created", G_CALLBACK(OnPageCreated), this);
    g_signal_connect(m_world, "window-object-cleared", G_CALLBACK(OnWindowObjectCleared), this);
}

void WebProcessBridge::OnPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer self) {
    g_signal_connect(page, "user-message-received", G_CALLBACK(OnViewMessage), self);
}

// Runs as the bridge world of a new document starts, before the bridge's script.
void WebProcessBridge::OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                                             gpointer) {
    if (webkit_frame_is_main_frame(frame)) {
        g_object_set_data_full(G_OBJECT(page), kTopFrameKey, g_object_ref(frame), g_object_unref);
    }
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    auto* weak = g_new0(GWeakRef, 1);
    g_weak_ref_init(weak, page);
    JSCValue* post = jsc_value_new_function_variadic(context, kNativeFunction, G_CALLBACK(Post), weak, FreeWeakRef,
                                                     G_TYPE_NONE);
    jsc_context_set_value(context, kNativeFunction, post);
    g_object_unref(post);
    g_object_unref(context);
}

void WebProcessBridge::Post(GPtrArray* arguments, GWeakRef* weak) {
    if (arguments->len != 2) return;
    auto* text = static_cast<JSCValue*>(g_ptr_array_index(arguments, 0));
    auto* done = static_cast<JSCValue*>(g_ptr_array_index(arguments, 1));
    if (!jsc_value_is_string(text) || !jsc_value_is_function(done)) return;
    auto* page = static_cast<WebKitWebPage*>(g_weak_ref_get(weak));
    if (!page) return;
    GBytes* bytes = jsc_value_to_string_as_bytes(text);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // GVariant strings end at the first NUL: the bridge's JSON text escapes every one.
    gchar* copy = g_strndup(data ? data : "", size);
    WebKitUserMessage* message = webkit_user_message_new(kMessage, g_variant_new("(s)", copy));
    webkit_web_page_send_message_to_view(page, message, nullptr, OnPosted, g_object_ref(done));
    g_free(copy);
    g_bytes_unref(bytes);
    g_object_unref(page);
}

void WebProcessBridge::OnPosted(GObject* page, GAsyncResult* result, gpointer data) {
    auto* done = static_cast<JSCValue*>(data);
    JSCValue* why = RefusalOf(jsc_value_get_context(done), page, result);
    Drop(jsc_value_function_call(done, JSC_TYPE_VALUE, why, G_TYPE_NONE));
    g_object_unref(why);
    g_object_unref(done);
}

// Made once per document: the world's global keeps it, out of the page's sight.
JSCValue* WebProcessBridge::FunctionIn(JSCContext* context, bool top) const {
    const char* name = top ? "qvBridgeRunTop" : "qvBridgeRunRoute";
    JSCValue* kept = jsc_context_get_value(context, name);
    if (kept && jsc_value_is_function(kept)) return kept;
    Drop(kept);
    const std::string source = "(function (call) {" + (top ? m_topCall : m_router) + "\n})";
    JSCValue* made = jsc_context_evaluate(context, source.c_str(), static_cast<gssize>(source.size()));
    if (made && jsc_value_is_function(made)) jsc_context_set_value(context, name, made);
    return made;
}

JSCValue* WebProcessBridge::RunInTop(WebKitWebPage* page, bool topCall, const char* call) const {
    auto* top = static_cast<WebKitFrame*>(g_object_get_data(G_OBJECT(page), kTopFrameKey));
    if (!top) return nullptr;
    JSCContext* context = webkit_frame_get_js_context_for_script_world(top, m_world);
    JSCValue* function = FunctionIn(context, topCall);
    JSCValue* result = function && jsc_value_is_function(function)
                           ? jsc_value_function_call(function, G_TYPE_STRING, call, G_TYPE_NONE)
                           : nullptr;
    // A page whose document has no bridge (yet) throws: that is no answer, not a fault.
    jsc_context_clear_exception(context);
    Drop(function);
    g_object_unref(context);
    return result;
}

gboolean WebProcessBridge::OnViewMessage(WebKitWebPage* page, WebKitUserMessage* message, gpointer data) {
    const auto* self = static_cast<const WebProcessBridge*>(data);
    const char* name = webkit_user_message_get_name(message);
    const bool top = g_strcmp0(name, kTopCall) == 0;
    if (!top && g_strcmp0(name, kRoute) != 0) return FALSE;
    if (!TakesOneString(message)) return FALSE;
    const char* call = nullptr;
    g_variant_get(webkit_user_message_get_parameters(message), "(&s)", &call);
    JSCValue* result = self->RunInTop(page, top, call);
    GVariant* answer = nullptr;
    if (top) {
        gchar* text = result && jsc_value_is_string(result) ? jsc_value_to_string(result) : nullptr;
        answer = g_variant_new("(ms)", text);
        g_free(text);
    } else {
        answer = g_variant_new("(i)", result && jsc_value_is_number(result) ? jsc_value_to_int32(result) : 0);
    }
    Drop(result);
    webkit_user_message_send_reply(message, webkit_user_message_new(kAnswer, answer));
    return TRUE;
}

}  // namespace platform::gtk::extension

// The web process calls this once, with the data the view's context was given.
extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               GVariant* data) {
    using platform::gtk::extension::kStartDataType;
    if (!data || !g_variant_is_of_type(data, G_VARIANT_TYPE(kStartDataType))) return;
    const char* topCall = nullptr;
    const char* router = nullptr;
    g_variant_get(data, "(&s&s)", &topCall, &router);
    // Lives as long as the web process.
    new platform::gtk::extension::WebProcessBridge(extension, topCall, router);
}
