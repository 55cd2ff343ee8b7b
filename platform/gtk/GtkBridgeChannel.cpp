#include "platform/gtk/GtkBridgeChannel.h"

#include "platform/bridge/BridgeScripts.h"
#include "platform/gtk/GtkWebExtensionProtocol.h"

namespace platform::gtk {

namespace {

// The script message channel, window.webkit.messageHandlers.<kChannel>, in the
// bridge's isolated world.
constexpr const char* kChannel = "qvBridge";
using extension::kWorld;

// How the bridge posts a message: through the web process extension's native
// function where the extension runs, else on the script message channel.
// Both exist in the bridge's own world only: page script can post on neither.
std::string Transport() {
    return std::string(R"JS(
  var native = window.)JS") + extension::kNativeFunction + R"JS(;
  var postToHost;
  if (typeof native === 'function') {
    postToHost = function (text) {
      return new Promise(function (resolve, reject) {
        native(text, function (refusal) { if (refusal === null) resolve(); else reject(new Error(refusal)); });
      });
    };
  } else {
    var handlers = window.webkit && window.webkit.messageHandlers;
    var channel = handlers && handlers.qvBridge;
    if (!channel) return;
    postToHost = channel.postMessage.bind(channel);
  }
)JS";
}

// The parameters of a message, or of none.
GVariant* ParametersOf(WebKitUserMessage* message) {
    return message ? webkit_user_message_get_parameters(message) : nullptr;
}

void ReplyTo(WebKitUserMessage* message, const char* refusal) {
    webkit_user_message_send_reply(message, webkit_user_message_new(extension::kAnswer, g_variant_new("(ms)", refusal)));
}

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

struct GtkBridgeChannel::RunContext {
    std::shared_ptr<bool> alive;
    GtkBridgeChannel* channel;
    bridge::PageBridge* bridge;
    std::uint64_t call;
    bool top;          // the top call; else the router
    std::string text;  // the call, for script where the extension does not run
};

GtkBridgeChannel::GtkBridgeChannel(InputHold hold)
    : m_hold(std::move(hold)), m_content(webkit_user_content_manager_new()) {
    g_signal_connect(m_content.get(), (std::string("script-message-with-reply-received::") + kChannel).c_str(),
                     G_CALLBACK(OnScriptMessage), this);
    // The channel exists in the bridge's own world only: page script cannot post on it.
    webkit_user_content_manager_register_script_message_handler_with_reply(m_content.get(), kChannel, kWorld);
    AddScript(m_content.get(), bridge::DocumentScript(Transport()), kWorld);
    AddScript(m_content.get(), bridge::PageCallScript(), nullptr);
}

GtkBridgeChannel::~GtkBridgeChannel() {
    Detach();
    g_signal_handlers_disconnect_by_data(m_content.get(), this);
    webkit_user_content_manager_unregister_script_message_handler_in_world(m_content.get(), kChannel, kWorld);
}

void GtkBridgeChannel::Attach(WebKitWebView* view, bridge::PageBridge& bridge) {
    m_view = view;
    m_bridge = &bridge;
    g_signal_connect(view, "user-message-received", G_CALLBACK(OnExtensionMessage), this);
}

void GtkBridgeChannel::Detach() {
    *m_alive = false;
    if (m_view) g_signal_handlers_disconnect_by_data(m_view, this);
    m_view = nullptr;
    m_bridge = nullptr;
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

void GtkBridgeChannel::Send(std::uint64_t id, bool top, const std::string& call) {
    if (!m_view) return;
    auto* context = new RunContext{m_alive, this, m_bridge, id, top, call};
    if (m_scriptOnly) {
        RunScript(context);
        return;
    }
    WebKitUserMessage* message =
        webkit_user_message_new(top ? extension::kTopCall : extension::kRoute, g_variant_new("(s)", call.c_str()));
    webkit_web_view_send_message_to_page(m_view, message, nullptr, OnExtensionAnswered, context);
}

// Without the extension the call runs as a function in the top document's bridge world.
void GtkBridgeChannel::RunScript(RunContext* context) {
    GVariantBuilder parameters;
    g_variant_builder_init(&parameters, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&parameters, "{sv}", "call", g_variant_new_string(context->text.c_str()));
    GOwner<GVariant, g_variant_unref> arguments(g_variant_ref_sink(g_variant_builder_end(&parameters)));
    const char* body = context->top ? bridge::TopCallFunction() : bridge::RouterFunction();
    m_roads.script = true;
    webkit_web_view_call_async_javascript_function(m_view, body, -1, arguments.get(), kWorld, nullptr, nullptr,
                                                   OnScriptRan, context);
}

void GtkBridgeChannel::SendToTop(std::uint64_t id, const std::string& call) { Send(id, true, call); }

void GtkBridgeChannel::SendToFrame(std::uint64_t id, const std::string& call) { Send(id, false, call); }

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

void GtkBridgeChannel::OnScriptRan(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<RunContext> context(static_cast<RunContext*>(data));
    GError* failure = nullptr;
    GObjectOwner<JSCValue> outcome(
        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &failure));
    GOwner<GError, g_error_free> error(failure);
    if (!*context->alive) return;
    if (!context->top) {
        const bool sent = outcome && jsc_value_is_number(outcome.get()) && jsc_value_to_int32(outcome.get()) > 0;
        context->bridge->Routed(context->call, sent);
        return;
    }
    std::string answer;
    // No answer: the document had no bridge (yet) or the engine failed.
    const bool answered = TextOf(outcome.get(), answer);
    context->bridge->TopAnswered(context->call, answered ? &answer : nullptr);
}

gboolean GtkBridgeChannel::OnScriptMessage(WebKitUserContentManager*, JSCValue* message,
                                           WebKitScriptMessageReply* reply, gpointer data) {
    auto* self = static_cast<GtkBridgeChannel*>(data);
    self->m_roads.script = true;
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

void GtkBridgeChannel::OnExtensionAnswered(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<RunContext> context(static_cast<RunContext*>(data));
    GError* failure = nullptr;
    GObjectOwner<WebKitUserMessage> answer(
        webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, &failure));
    GOwner<GError, g_error_free> error(failure);
    if (!*context->alive) return;
    // No extension in the page's process: this call and the later ones run as
    // script, until a message comes from an extension again (a new process).
    if (error && g_error_matches(error.get(), WEBKIT_USER_MESSAGE_ERROR, WEBKIT_USER_MESSAGE_UNHANDLED_MESSAGE)) {
        context->channel->m_scriptOnly = true;
        context->channel->RunScript(context.release());
        return;
    }
    context->channel->m_roads.extension = true;
    GVariant* parameters = ParametersOf(answer.get());
    if (!context->top) {
        gint32 sent = 0;
        if (extension::ParametersAre(parameters, "(i)")) g_variant_get(parameters, "(i)", &sent);
        context->bridge->Routed(context->call, sent > 0);
        return;
    }
    const char* text = nullptr;
    if (extension::ParametersAre(parameters, "(ms)")) g_variant_get(parameters, "(m&s)", &text);
    const std::string answered = text ? text : "";
    context->bridge->TopAnswered(context->call, text ? &answered : nullptr);
}

gboolean GtkBridgeChannel::OnExtensionMessage(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
    auto* self = static_cast<GtkBridgeChannel*>(data);
    if (g_strcmp0(webkit_user_message_get_name(message), extension::kMessage) != 0) return FALSE;
    self->m_roads.extension = true;
    self->m_scriptOnly = false;
    GVariant* parameters = ParametersOf(message);
    if (!self->m_bridge || !extension::ParametersAre(parameters, "(s)")) {
        ReplyTo(message, "not a message");
        return TRUE;
    }
    const char* text = nullptr;
    g_variant_get(parameters, "(&s)", &text);
    auto held = std::shared_ptr<WebKitUserMessage>(WEBKIT_USER_MESSAGE(g_object_ref(message)), g_object_unref);
    self->m_bridge->Receive(text, [held](const bridge::PageBridge::Reply& answer) {
        ReplyTo(held.get(), answer.refused ? answer.reason : nullptr);
    });
    return TRUE;
}

}  // namespace platform::gtk
