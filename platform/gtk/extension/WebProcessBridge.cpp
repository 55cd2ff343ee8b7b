/*
 * Carries messages both ways between a document's script and the view, as user messages whose
 * bodies are GVariants. Outgoing, the function installed when a window object is cleared sends its
 * text to the view, and the view's reply ends in one call of the script's callback. Incoming, a
 * message from the view is matched by name, run in the main frame recorded for that page, and
 * answered with a string or a number. The two paths share the script world and the frame stored on
 * the page, so a call from the view finds nothing to run until the main frame's window object has
 * been cleared once.
 */
#include "platform/gtk/extension/WebProcessBridge.h"

#include <utility>

#include "platform/gtk/GObjectOwner.h"
#include "platform/gtk/GtkWebExtensionProtocol.h"

namespace platform::gtk::extension {

namespace {

// The page's main frame, as its bridge world last started there.
constexpr const char* kTopFrameKey = "qvbridge-top-frame";

// Runs when the script function that owns the weak reference is freed. The clear must come first:
// GObject keeps the address of a set GWeakRef and would later write to freed memory.
void FreeWeakRef(gpointer data) {
    auto* weak = static_cast<GWeakRef*>(data);
    g_weak_ref_clear(weak);
    g_free(weak);
}

using Value = GObjectOwner<JSCValue>;

// What the view said of a message: null, or why it refused it.
Value RefusalOf(JSCContext* context, GObject* page, GAsyncResult* result) {
    GError* failure = nullptr;
    GObjectOwner<WebKitUserMessage> reply(
        webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, &failure));
    // Filled only when no reply came; owning it here frees it on both return paths.
    const GOwner<GError, g_error_free> error(failure);
    if (!reply) return Value(jsc_value_new_string(context, error ? error->message : "no answer"));
    GVariant* parameters = webkit_user_message_get_parameters(reply.get());
    const char* refusal = "no answer";
    // "&s" borrows the string from the reply, which therefore has to outlive its use below. An
    // empty maybe sets refusal to null, which becomes script null (accepted); parameters of
    // another type leave "no answer" standing.
    if (ParametersAre(parameters, "(ms)")) g_variant_get(parameters, "(m&s)", &refusal);
    return Value(refusal ? jsc_value_new_string(context, refusal) : jsc_value_new_null(context));
}

}  // namespace

// Both signals hold a bare pointer to this object and are not disconnected here, so it has to
// outlive the extension and the world.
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
    // Subframes pass through here too and must not replace the record. Storing a new main frame
    // under the same key releases the previous one.
    if (webkit_frame_is_main_frame(frame)) {
        g_object_set_data_full(G_OBJECT(page), kTopFrameKey, g_object_ref(frame), g_object_unref);
    }
    const GObjectOwner<JSCContext> context(webkit_frame_get_js_context_for_script_world(frame, world));
    // On the heap because the script function keeps it after this call returns. Being weak, it
    // lets the page go even while script still holds the function.
    auto* weak = g_new0(GWeakRef, 1);
    g_weak_ref_init(weak, page);
    // Variadic, so the callback gets all arguments as one array and has to check their count and
    // types itself.
    const Value post(jsc_value_new_function_variadic(context.get(), kNativeFunction, G_CALLBACK(Post), weak,
                                                     FreeWeakRef, G_TYPE_NONE));
    jsc_context_set_value(context.get(), kNativeFunction, post.get());
}

void WebProcessBridge::Post(GPtrArray* arguments, GWeakRef* weak) {
    if (arguments->len != 2) return;
    auto* text = static_cast<JSCValue*>(g_ptr_array_index(arguments, 0));
    auto* done = static_cast<JSCValue*>(g_ptr_array_index(arguments, 1));
    if (!jsc_value_is_string(text) || !jsc_value_is_function(done)) return;
    // Yields a strong reference or null, so the page cannot go away during the send.
    const GObjectOwner<WebKitWebPage> page(static_cast<WebKitWebPage*>(g_weak_ref_get(weak)));
    if (!page) return;
    const GOwner<GBytes, g_bytes_unref> bytes(jsc_value_to_string_as_bytes(text));
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    // GVariant strings end at the first NUL: the bridge's JSON text escapes every one.
    const GText copy(g_strndup(data ? data : "", size));
    WebKitUserMessage* message = webkit_user_message_new(kMessage, g_variant_new("(s)", copy.get()));
    // The array only lends its values, so the callback gets a reference of its own for the
    // asynchronous wait; OnPosted releases it.
    webkit_web_page_send_message_to_view(page.get(), message, nullptr, OnPosted, g_object_ref(done));
}

void WebProcessBridge::OnPosted(GObject* page, GAsyncResult* result, gpointer data) {
    const Value done(static_cast<JSCValue*>(data));
    const Value why = RefusalOf(jsc_value_get_context(done.get()), page, result);
    const Value returned(jsc_value_function_call(done.get(), JSC_TYPE_VALUE, why.get(), G_TYPE_NONE));
}

// Made once per document: the world's global keeps it, out of the page's sight.
GObjectOwner<JSCValue> WebProcessBridge::FunctionIn(JSCContext* context, bool top) const {
    // The two functions are kept under separate names, since one context may need both. A name not
    // yet set reads as undefined, which fails the function test and leads to compilation.
    const char* name = top ? "qvBridgeRunTop" : "qvBridgeRunRoute";
    Value kept(jsc_context_get_value(context, name));
    if (kept && jsc_value_is_function(kept.get())) return kept;
    // The line break before the closing brace matters: a body ending in a line comment, such as
    // "return 1; // x", would otherwise comment out "})". The outer parentheses make the source an
    // expression whose value is the function.
    const std::string source = "(function (call) {" + (top ? m_topCall : m_router) + "\n})";
    Value made(jsc_context_evaluate(context, source.c_str(), static_cast<gssize>(source.size())));
    if (made && jsc_value_is_function(made.get())) jsc_context_set_value(context, name, made.get());
    return made;
}

// Null when no main frame is recorded or no function could be made; otherwise the result may be of
// any script type, so the caller checks it.
GObjectOwner<JSCValue> WebProcessBridge::RunInTop(WebKitWebPage* page, bool topCall, const char* call) const {
    auto* top = static_cast<WebKitFrame*>(g_object_get_data(G_OBJECT(page), kTopFrameKey));
    if (!top) return nullptr;
    const GObjectOwner<JSCContext> context(webkit_frame_get_js_context_for_script_world(top, m_world));
    const Value function = FunctionIn(context.get(), topCall);
    Value result(function && jsc_value_is_function(function.get())
                     ? jsc_value_function_call(function.get(), G_TYPE_STRING, call, G_TYPE_NONE)
                     : nullptr);
    // A page whose document has no bridge (yet) throws: that is no answer, not a fault.
    jsc_context_clear_exception(context.get());
    return result;
}

gboolean WebProcessBridge::OnViewMessage(WebKitWebPage* page, WebKitUserMessage* message, gpointer data) {
    const auto* self = static_cast<const WebProcessBridge*>(data);
    const char* name = webkit_user_message_get_name(message);
    const bool top = g_strcmp0(name, kTopCall) == 0;
    // FALSE leaves a message of another name to other handlers.
    if (!top && g_strcmp0(name, kRoute) != 0) return FALSE;
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (!ParametersAre(parameters, "(s)")) return FALSE;
    const char* call = nullptr;
    g_variant_get(parameters, "(&s)", &call);
    const Value result = self->RunInTop(page, top, call);
    GVariant* answer = nullptr;
    if (top) {
        // A result that is not a string gives null here, sent as an empty maybe, so the view can
        // tell it from an empty string. The variant copies the text, which is freed at the end of
        // this block.
        const GText text(result && jsc_value_is_string(result.get()) ? jsc_value_to_string(result.get()) : nullptr);
        answer = g_variant_new("(ms)", text.get());
    } else {
        // Without a numeric result the route answer is 0; a fraction is cut to an integer, 3.7 to
        // 3.
        answer = g_variant_new("(i)", result && jsc_value_is_number(result.get()) ? jsc_value_to_int32(result.get()) : 0);
    }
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
    // Both strings are borrowed from data; the constructor's std::string parameters copy them, so
    // the bridge does not depend on data afterwards.
    g_variant_get(data, "(&s&s)", &topCall, &router);
    // Lives as long as the web process.
    new platform::gtk::extension::WebProcessBridge(extension, topCall, router);
}
