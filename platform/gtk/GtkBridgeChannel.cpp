#include "platform/gtk/GtkBridgeChannel.h"

#include "platform/bridge/BridgeScripts.h"

namespace platform::gtk {

namespace {

// The script message channel, window.webkit.messageHandlers.<kChannel>, and the
// isolated world it and the bridge live in.
constexpr const char* kChannel = "qvBridge";
constexpr const char* kWorld = "qvBridge";

// How the bridge posts a message: on the channel of its own world.
constexpr const char* kTransport = R"JS(
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.qvBridge;
  if (!channel) return;
  var postToHost = channel.postMessage.bind(channel);
)JS";

// What a call's run needs when it reports back, whether or not the channel lives.
struct RunContext {
    std::shared_ptr<bool> alive;
    GtkBridgeChannel* channel;
    bridge::PageBridge* bridge;
    std::uint64_t call;
};

// A string value as UTF-8 (embedded NULs kept); false when it is none.
bool TextOf(JSCValue* value, std::string& text) {
    if (!value || !jsc_value_is_string(value)) return false;
    GOwner<GBytes, g_bytes_unref> bytes(jsc_value_to_string_as_bytes(value));
    gsize size = 0;
    const auto* data = bytes ? static_cast<const char*>(g_bytes_get_data(bytes.get(), &size)) : nullptr;
    text.assign(data ? data : "", data ? size : 0);
    return true;
}

gboolean SetFlag(gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
}

// In the world named, or the page's own world (null).
void AddScript(WebKitUserContentManager* content, const std::string& source, const char* world) {
    const auto frames = WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES;
    const auto start = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
    GOwner<WebKitUserScript, webkit_user_script_unref> script(
        world ? webkit_user_script_new_for_world(source.c_str(), frames, start, world, nullptr, nullptr)
              : webkit_user_script_new(source.c_str(), frames, start, nullptr, nullptr));
    webkit_user_content_manager_add_script(content, script.get());
}

}  // namespace

GtkBridgeChannel::GtkBridgeChannel(InputHold hold)
    : m_hold(std::move(hold)), m_content(webkit_user_content_manager_new()) {
    g_signal_connect(m_content.get(), (std::string("script-message-with-reply-received::") + kChannel).c_str(),
                     G_CALLBACK(OnScriptMessage), this);
    // The channel exists in the bridge's own world only: page script cannot post on it.
    webkit_user_content_manager_register_script_message_handler_with_reply(m_content.get(), kChannel, kWorld);
    AddScript(m_content.get(), bridge::DocumentScript(kTransport), kWorld);
    AddScript(m_content.get(), bridge::PageCallScript(), nullptr);
}

GtkBridgeChannel::~GtkBridgeChannel() {
    *m_alive = false;
    g_signal_handlers_disconnect_by_data(m_content.get(), this);
    webkit_user_content_manager_unregister_script_message_handler_in_world(m_content.get(), kChannel, kWorld);
}

void GtkBridgeChannel::Attach(WebKitWebView* view, bridge::PageBridge& bridge) {
    m_view = view;
    m_bridge = &bridge;
}

void GtkBridgeChannel::OfferExternal(const std::vector<std::u16string>& names) {
    if (names == m_externalNames) return;
    if (m_externalScript) webkit_user_content_manager_remove_script(m_content.get(), m_externalScript.get());
    m_externalScript.reset();
    m_externalNames = names;
    if (names.empty()) return;
    m_externalScript.reset(webkit_user_script_new(bridge::PageExternalScript(names).c_str(),
                                                  WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(m_content.get(), m_externalScript.get());
}

void GtkBridgeChannel::Run(std::uint64_t id, const char* body, const std::string& call, GAsyncReadyCallback done) {
    GVariantBuilder parameters;
    g_variant_builder_init(&parameters, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&parameters, "{sv}", "call", g_variant_new_string(call.c_str()));
    GOwner<GVariant, g_variant_unref> arguments(g_variant_ref_sink(g_variant_builder_end(&parameters)));
    auto* context = new RunContext{m_alive, this, m_bridge, id};
    webkit_web_view_call_async_javascript_function(m_view, body, -1, arguments.get(), kWorld, nullptr, nullptr, done,
                                                   context);
}

void GtkBridgeChannel::SendToTop(std::uint64_t id, const std::string& call) {
    Run(id, bridge::TopCallFunction(), call, OnTopCalled);
}

void GtkBridgeChannel::SendToFrame(std::uint64_t id, const std::string& call) {
    Run(id, bridge::RouterFunction(), call, OnRouted);
}

bool GtkBridgeChannel::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    bool timedOut = false;
    const guint timer = g_timeout_add(static_cast<guint>(timeoutMs), SetFlag, &timedOut);
    const InputHold hold = m_hold;  // a copy: the channel may go while the loop runs
    if (hold) hold(true);
    while (!done() && !timedOut) g_main_context_iteration(nullptr, TRUE);
    if (hold) hold(false);
    if (!timedOut) g_source_remove(timer);
    return !timedOut;
}

void GtkBridgeChannel::OnRouted(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<RunContext> context(static_cast<RunContext*>(data));
    GError* failure = nullptr;
    GObjectOwner<JSCValue> addressed(
        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &failure));
    GOwner<GError, g_error_free> error(failure);
    const bool sent = addressed && jsc_value_is_number(addressed.get()) && jsc_value_to_int32(addressed.get()) > 0;
    if (*context->alive) context->bridge->Routed(context->call, sent);
}

void GtkBridgeChannel::OnTopCalled(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<RunContext> context(static_cast<RunContext*>(data));
    GError* failure = nullptr;
    GObjectOwner<JSCValue> outcome(
        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &failure));
    GOwner<GError, g_error_free> error(failure);
    if (!*context->alive) return;
    std::string answer;
    // No answer: the document had no bridge (yet) or the engine failed.
    const bool answered = TextOf(outcome.get(), answer);
    context->bridge->TopAnswered(context->call, answered ? &answer : nullptr);
}

gboolean GtkBridgeChannel::OnScriptMessage(WebKitUserContentManager*, JSCValue* message,
                                           WebKitScriptMessageReply* reply, gpointer data) {
    auto* self = static_cast<GtkBridgeChannel*>(data);
    std::string text;
    if (!self->m_bridge || !TextOf(message, text)) {
        webkit_script_message_reply_return_error_message(reply, "not a message");
        return TRUE;
    }
    self->m_bridge->Receive(text, [reply, message](const bridge::PageBridge::Reply& answer) {
        if (answer.refused) {
            webkit_script_message_reply_return_error_message(reply, answer.reason);
            return;
        }
        GObjectOwner<JSCValue> nothing(jsc_value_new_undefined(jsc_value_get_context(message)));
        webkit_script_message_reply_return_value(reply, nothing.get());
    });
    return TRUE;
}

}  // namespace platform::gtk
