#include "platform/gtk/GtkWebView.h"

#include <gio/gio.h>

#include <algorithm>
#include <vector>

#include "platform/gtk/GtkBridgeScript.h"
#include "platform/gtk/GtkUi.h"
#include "platform/gtk/GtkWindowState.h"

namespace platform::gtk {

namespace {

using Status = platform::ScriptCallResult::Status;

// What a router run needs when it reports back, whether or not the view lives.
struct RouteContext {
    std::shared_ptr<bool> alive;
    GtkWebView* view;
    std::uint64_t call;
};

JSCValue* Property(JSCValue* object, const char* name) {
    return jsc_value_is_object(object) ? jsc_value_object_get_property(object, name) : nullptr;
}

// A string property as UTF-8 (embedded NULs kept); empty when it is none.
std::string StringProperty(JSCValue* object, const char* name) {
    std::string text;
    if (JSCValue* value = Property(object, name)) {
        if (jsc_value_is_string(value)) {
            if (GBytes* bytes = jsc_value_to_string_as_bytes(value)) {
                gsize size = 0;
                const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
                if (data) text.assign(data, size);
                g_bytes_unref(bytes);
            }
        }
        g_object_unref(value);
    }
    return text;
}

double NumberProperty(JSCValue* object, const char* name) {
    double number = -1;
    if (JSCValue* value = Property(object, name)) {
        if (jsc_value_is_number(value)) number = jsc_value_to_double(value);
        g_object_unref(value);
    }
    return number;
}

bool BooleanProperty(JSCValue* object, const char* name) {
    bool flag = false;
    if (JSCValue* value = Property(object, name)) {
        flag = jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
        g_object_unref(value);
    }
    return flag;
}

// A value tagged by the document script, typed as a VARIANT would be.
platform::ScriptValue FromTagged(JSCValue* tagged) {
    platform::ScriptValue value;
    const std::string type = StringProperty(tagged, "t");
    if (type == "s") {
        value.type = platform::ScriptValue::Type::Bstr;
        value.text = GtkTextCodec::Utf8ToUtf16(StringProperty(tagged, "v"));
    } else if (type == "i" || type == "r" || type == "b") {
        JSCValue* raw = Property(tagged, "v");
        if (type == "i" && raw && jsc_value_is_number(raw)) {
            value.type = platform::ScriptValue::Type::I4;
            value.integer = jsc_value_to_int32(raw);
        } else if (type == "r" && raw && jsc_value_is_number(raw)) {
            value.type = platform::ScriptValue::Type::R8;
            value.real = jsc_value_to_double(raw);
        } else if (type == "b" && raw && jsc_value_is_boolean(raw)) {
            value.type = platform::ScriptValue::Type::Bool;
            value.integer = jsc_value_to_boolean(raw) ? -1 : 0;  // VARIANT_TRUE is -1
        }
        if (raw) g_object_unref(raw);
    } else if (type == "n") {
        value.type = platform::ScriptValue::Type::Null;
    } else if (type == "o") {
        value.type = platform::ScriptValue::Type::Object;
    }
    return value;
}

std::vector<platform::ScriptValue> TaggedList(JSCValue* list) {
    std::vector<platform::ScriptValue> values;
    if (!list || !jsc_value_is_array(list)) return values;
    const double length = std::min<double>(NumberProperty(list, "length"), bridge::kMaxArguments);
    for (guint i = 0; static_cast<double>(i) < length; ++i) {
        JSCValue* item = jsc_value_object_get_property_at_index(list, i);
        values.push_back(FromTagged(item));
        if (item) g_object_unref(item);
    }
    return values;
}

void ReplyDone(WebKitScriptMessageReply* reply, JSCValue* message) {
    JSCValue* nothing = jsc_value_new_undefined(jsc_value_get_context(message));
    webkit_script_message_reply_return_value(reply, nothing);
    g_object_unref(nothing);
}

bool IsOpaqueOrigin(const std::string& origin) { return origin.empty() || origin == "null"; }

// Windows opens a new browser window for these; the desktop's browser does here.
void OpenOutside(const std::string& url) {
    gchar* scheme = g_uri_parse_scheme(url.c_str());
    const bool web = scheme && (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0);
    g_free(scheme);
    if (web) g_app_info_launch_default_for_uri(url.c_str(), nullptr, nullptr);
}

gboolean SetFlag(gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
}

}  // namespace

GtkWebView::GtkWebView(GtkWidget* container, const platform::ChildSpec& spec, platform::WebViewEvents& events,
                       InputFilter filter, const GtkWebViewOptions& options)
    : m_events(events),
      m_filter(std::move(filter)),
      m_host(gtk_fixed_new()),
      m_view(nullptr),
      m_content(webkit_user_content_manager_new()),
      m_rect(spec.rect),
      m_pageWidth(spec.rect.Width()),
      m_pageHeight(spec.rect.Height()) {
    g_object_ref_sink(m_host);
    g_signal_connect(m_content, (std::string("script-message-with-reply-received::") + bridge::kChannel).c_str(),
                     G_CALLBACK(OnScriptMessage), this);
    // The channel exists in the bridge's own world only: page script cannot post on it.
    webkit_user_content_manager_register_script_message_handler_with_reply(m_content, bridge::kChannel,
                                                                           bridge::kWorld);
    WebKitUserScript* script =
        webkit_user_script_new_for_world(bridge::kDocumentScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, bridge::kWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(m_content, script);
    webkit_user_script_unref(script);
    script = webkit_user_script_new(bridge::kPageCallScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(m_content, script);
    webkit_user_script_unref(script);

    // Not webkit_web_view_new_with_related_view: it would share the related
    // view's content manager, whose bridge belongs to that view.
    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", m_content, "related-view",
                                          options.related, nullptr));
    g_object_ref_sink(m_view);
    if (!options.compositing) {
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(m_view),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    if (!options.webGl) webkit_settings_set_enable_webgl(webkit_web_view_get_settings(m_view), FALSE);
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(m_view, "load-failed", G_CALLBACK(OnLoadFailed), this);
    g_signal_connect(m_view, "script-dialog", G_CALLBACK(OnScriptDialog), this);
    g_signal_connect(m_view, "context-menu", G_CALLBACK(OnContextMenu), this);
    g_signal_connect(m_view, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), this);
    g_signal_connect(m_view, "button-press-event", G_CALLBACK(OnInput), this);
    g_signal_connect(m_view, "button-release-event", G_CALLBACK(OnInput), this);
    g_signal_connect(m_view, "key-press-event", G_CALLBACK(OnInput), this);

    gtk_fixed_put(GTK_FIXED(m_host), GTK_WIDGET(m_view), 0, 0);
    if (container) gtk_fixed_put(GTK_FIXED(container), m_host, m_rect.left, m_rect.top);
    gtk_widget_set_size_request(m_host, std::max(0, m_rect.Width()), std::max(0, m_rect.Height()));
    UpdatePageArea();
    if (spec.visible) gtk_widget_show(m_host);
}

GtkWebView::~GtkWebView() {
    *m_alive = false;
    // Callers still waiting in CallFunction (further up the stack) see the end.
    for (auto& [id, call] : m_calls) {
        call->result.status = Status::NoDocument;
        call->done = true;
    }
    g_signal_handlers_disconnect_by_data(m_view, this);
    g_signal_handlers_disconnect_by_data(m_content, this);
    webkit_user_content_manager_unregister_script_message_handler_in_world(m_content, bridge::kChannel, bridge::kWorld);
    gtk_widget_destroy(m_host);
    g_object_unref(m_view);
    g_object_unref(m_host);
    if (m_noScrollBars) webkit_user_style_sheet_unref(m_noScrollBars);
    if (m_externalScript) webkit_user_script_unref(m_externalScript);
    g_object_unref(m_content);
}

platform::WindowId GtkWebView::Id() const { return reinterpret_cast<platform::WindowId>(m_host); }

void GtkWebView::SetRect(const platform::Rect& rect) {
    m_rect = rect;
    GtkWidget* container = gtk_widget_get_parent(m_host);
    if (container && GTK_IS_FIXED(container)) gtk_fixed_move(GTK_FIXED(container), m_host, rect.left, rect.top);
    gtk_widget_set_size_request(m_host, std::max(0, rect.Width()), std::max(0, rect.Height()));
    // The control fills its host again, as the Windows host resizes it.
    m_pageWidth = rect.Width();
    m_pageHeight = rect.Height();
    UpdatePageArea();
}

void GtkWebView::Show(platform::ShowCommand command) {
    if (command == platform::ShowCommand::Hide) gtk_widget_hide(m_host);
    else gtk_widget_show(m_host);
}

bool GtkWebView::IsVisible() const { return gtk_widget_is_visible(m_host); }

void GtkWebView::Invalidate() { gtk_widget_queue_draw(GTK_WIDGET(m_view)); }

void GtkWebView::SetRedraw(bool on) {
    m_redraw = on;
    UpdatePageArea();
}

void GtkWebView::SetEnabled(bool enabled) { gtk_widget_set_sensitive(m_host, enabled); }

bool GtkWebView::IsEnabled() const { return gtk_widget_get_sensitive(m_host); }

void GtkWebView::SetFocus() { gtk_widget_grab_focus(GTK_WIDGET(m_view)); }

void GtkWebView::Navigate(const std::string& url) {
    SyncExternalScript();
    webkit_web_view_load_uri(m_view, m_codec.AnsiToUtf8(url).c_str());
}

void GtkWebView::LoadHtml(const std::string& html) {
    SyncExternalScript();
    webkit_web_view_load_html(m_view, html.c_str(), "about:blank");
}

void GtkWebView::SetDefaultUiHandler(platform::DocHostUiHandler* handler) {
    m_defaultHandler = handler;
    SyncExternalScript();
}

// The engine defines window.external when a document starts, before the host
// sees the document: a view whose host offers no external object must not
// define it at all (a page that looks finds nothing).
// It offers the names of the view's external objects.
void GtkWebView::SyncExternalScript() {
    std::vector<std::u16string> names;
    const auto offer = [&names](platform::DocHostUiHandler* handler) {
        platform::ScriptExternal* external = handler ? handler->GetExternal() : nullptr;
        if (!external) return;
        for (std::u16string& name : external->Names()) {
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
        }
    };
    offer(m_defaultHandler);
    for (const auto& [document, handler] : m_handlers) offer(handler);
    const bool wanted = !names.empty();
    if (wanted == m_externalScriptAdded && names == m_externalNames) return;
    if (m_externalScriptAdded) webkit_user_content_manager_remove_script(m_content, m_externalScript);
    if (m_externalScript) webkit_user_script_unref(m_externalScript);
    m_externalScript = nullptr;
    m_externalScriptAdded = false;
    m_externalNames = names;
    if (!wanted) return;
    const std::string script = bridge::PageExternalScript(names);
    m_externalScript = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(m_content, m_externalScript);
    m_externalScriptAdded = true;
}

void GtkWebView::SetPageWidth(int width) {
    m_pageWidth = width;
    UpdatePageArea();
}

void GtkWebView::SetPageHeight(int height) {
    m_pageHeight = height;
    UpdatePageArea();
}

void GtkWebView::UpdatePageArea() {
    GtkWidget* page = GTK_WIDGET(m_view);
    const int width = std::min(m_pageWidth, m_rect.Width());
    const int height = std::min(m_pageHeight, m_rect.Height());
    if (!m_redraw || width <= 0 || height <= 0) {
        gtk_widget_hide(page);
        return;
    }
    gtk_widget_set_size_request(page, width, height);
    gtk_widget_show(page);
}

bool GtkWebView::InstallUiHandler(platform::DocumentId document, platform::DocHostUiHandler& handler) {
    if (!m_documents.count(document)) return false;
    m_handlers[document] = &handler;
    if (document == m_top) ApplyHostFlags(handler);
    SyncExternalScript();
    return true;
}

// Scroll bars follow the top document's handler; the sheet covers every frame.
void GtkWebView::ApplyHostFlags(platform::DocHostUiHandler& handler) {
    const bool wanted = (handler.GetHostFlags() & platform::HostFlag::kScrollNo) != 0;
    if (wanted == m_noScrollBarsApplied) return;
    if (!m_noScrollBars) {
        m_noScrollBars = webkit_user_style_sheet_new(bridge::kNoScrollBarsStyle, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                     WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    }
    if (wanted) webkit_user_content_manager_add_style_sheet(m_content, m_noScrollBars);
    else webkit_user_content_manager_remove_all_style_sheets(m_content);
    m_noScrollBarsApplied = wanted;
}

bool GtkWebView::HasScript(platform::DocumentId document) const {
    auto it = m_documents.find(document);
    return it != m_documents.end() && !it->second.key.empty();
}

platform::ScriptCallResult::Status GtkWebView::Addressable(platform::DocumentId document) const {
    auto it = m_documents.find(document);
    if (it == m_documents.end()) return Status::NoDocument;
    const Document& target = it->second;
    // A frame of an opaque origin cannot be addressed without telling its key to all.
    if (target.key.empty() || (!target.top && IsOpaqueOrigin(target.origin))) return Status::NoScript;
    return Status::Ok;
}

void GtkWebView::SendCall(std::uint64_t id, const Document& target, const std::string& name,
                          const std::vector<std::string>& arguments) {
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE_VARDICT);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        g_variant_builder_add(&list, "{sv}", std::to_string(i).c_str(),
                              g_variant_new_string(m_codec.AnsiToUtf8(arguments[i]).c_str()));
    }
    GVariantBuilder parameters;
    g_variant_builder_init(&parameters, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&parameters, "{sv}", "key", g_variant_new_string(target.key.c_str()));
    g_variant_builder_add(&parameters, "{sv}", "origin", g_variant_new_string(target.origin.c_str()));
    g_variant_builder_add(&parameters, "{sv}", "id", g_variant_new_double(static_cast<double>(id)));
    g_variant_builder_add(&parameters, "{sv}", "name", g_variant_new_string(m_codec.AnsiToUtf8(name).c_str()));
    g_variant_builder_add(&parameters, "{sv}", "count", g_variant_new_double(static_cast<double>(arguments.size())));
    g_variant_builder_add(&parameters, "{sv}", "args", g_variant_builder_end(&list));
    GVariant* call = g_variant_ref_sink(g_variant_builder_end(&parameters));

    auto* context = new RouteContext{m_alive, this, id};
    if (target.top) {
        webkit_web_view_call_async_javascript_function(m_view, bridge::kTopCallFunction, -1, call, bridge::kWorld,
                                                       nullptr, nullptr, OnTopCalled, context);
    } else {
        webkit_web_view_call_async_javascript_function(m_view, bridge::kRouterFunction, -1, call,
                                                       bridge::kWorld, nullptr, nullptr, OnRouted, context);
    }
    g_variant_unref(call);
}

platform::ScriptCallResult GtkWebView::CallFunction(platform::DocumentId document, const std::string& name,
                                                    const std::vector<std::string>& arguments) {
    PendingCall pending;
    pending.result.status = Addressable(document);
    if (pending.result.status != Status::Ok) return pending.result;

    const std::uint64_t id = ++m_lastCall;
    pending.document = document;
    m_calls[id] = &pending;
    SendCall(id, m_documents.at(document), name, arguments);

    bool timedOut = false;
    const guint timer = g_timeout_add(kCallTimeoutMs, SetFlag, &timedOut);
    const std::shared_ptr<bool> alive = m_alive;
    GtkWindowState* host = GtkWindowState::FromWidget(GTK_WIDGET(m_view));
    GtkUi* ui = host ? &host->Ui() : nullptr;
    if (ui) ui->BeginInputHold();
    while (!pending.done && !timedOut) g_main_context_iteration(nullptr, TRUE);
    if (ui) ui->EndInputHold();
    if (!timedOut) g_source_remove(timer);
    if (!*alive) return pending.result;  // the view went meanwhile
    m_calls.erase(id);
    if (!pending.done) pending.result.status = Status::Failed;
    return pending.result;
}

platform::ScriptCallResult GtkWebView::PostFunction(platform::DocumentId document, const std::string& name,
                                                    const std::vector<std::string>& arguments) {
    platform::ScriptCallResult posted;
    posted.status = Addressable(document);
    // Its number is never waited for, so its outcome finds no taker and goes.
    if (posted.status == Status::Ok) SendCall(++m_lastCall, m_documents.at(document), name, arguments);
    return posted;
}

void GtkWebView::OnRouted(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<RouteContext> context(static_cast<RouteContext*>(data));
    GError* error = nullptr;
    JSCValue* addressed = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
    const bool sent = addressed && jsc_value_is_number(addressed) && jsc_value_to_int32(addressed) > 0;
    if (addressed) g_object_unref(addressed);
    if (error) g_error_free(error);
    if (!sent && *context->alive) context->view->FinishCall(context->call, Status::Failed);
}

void GtkWebView::OnTopCalled(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<RouteContext> context(static_cast<RouteContext*>(data));
    GError* error = nullptr;
    JSCValue* outcome = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (error) g_error_free(error);
    if (*context->alive) {
        auto it = context->view->m_calls.find(context->call);
        if (it != context->view->m_calls.end()) {
            // No outcome: the document had no bridge (yet) or the engine failed.
            if (outcome) TakeOutcome(*it->second, outcome);
            else it->second->result.status = Status::Failed;
            it->second->done = true;
            context->view->m_calls.erase(it);
        }
    }
    if (outcome) g_object_unref(outcome);
}

void GtkWebView::FinishCall(std::uint64_t id, Status status) {
    auto it = m_calls.find(id);
    if (it == m_calls.end()) return;
    it->second->result.status = status;
    it->second->done = true;
    m_calls.erase(it);
}

void GtkWebView::ForgetAll() {
    for (auto& [id, call] : m_calls) {
        call->result.status = Status::NoDocument;
        call->done = true;
    }
    m_calls.clear();
    m_documents.clear();
    m_byKey.clear();
    m_handlers.clear();
}

void GtkWebView::Forget(platform::DocumentId document) {
    for (auto it = m_calls.begin(); it != m_calls.end();) {
        if (it->second->document != document) {
            ++it;
            continue;
        }
        it->second->result.status = Status::NoDocument;
        it->second->done = true;
        it = m_calls.erase(it);
    }
    auto found = m_documents.find(document);
    if (found == m_documents.end()) return;
    m_byKey.erase(found->second.key);
    m_handlers.erase(document);
    m_documents.erase(found);
}

void GtkWebView::TopCommitted() {
    ForgetAll();
    m_top = ++m_lastDocument;
    Document& top = m_documents[m_top];
    top.top = true;
    if (!m_pendingTopKey.empty()) {
        top.key = m_pendingTopKey;
        top.origin = m_pendingTopOrigin;
        m_byKey[top.key] = m_top;
        m_pendingTopKey.clear();
        m_pendingTopOrigin.clear();
    }
    m_topCommitted = true;
}

void GtkWebView::Hello(const std::string& key, const std::string& url, const std::string& origin, bool top) {
    if (key.empty() || m_byKey.count(key)) return;
    if (top) {
        auto it = m_documents.find(m_top);
        if (m_topCommitted && it != m_documents.end() && it->second.key.empty()) {
            it->second.key = key;
            it->second.origin = origin;
            m_byKey[key] = m_top;
        } else {
            // The engine told of the document before its commit.
            m_pendingTopKey = key;
            m_pendingTopOrigin = origin;
        }
        return;
    }
    // Every frame has a document; a page cannot make the host keep more.
    if (m_documents.size() >= kMaxDocuments) return;
    const platform::DocumentId document = ++m_lastDocument;
    m_documents[document] = Document{key, origin, false};
    m_byKey[key] = document;
    m_events.OnNavigateComplete(document, url);
}

void GtkWebView::External(platform::DocumentId document, JSCValue* message, WebKitScriptMessageReply* reply) {
    const std::u16string name = GtkTextCodec::Utf8ToUtf16(StringProperty(message, "name"));
    JSCValue* list = Property(message, "args");
    const std::vector<platform::ScriptValue> arguments = TaggedList(list);
    if (list) g_object_unref(list);

    auto handler = m_handlers.find(document);
    platform::ScriptExternal* external = handler == m_handlers.end() ? nullptr : handler->second->GetExternal();
    if (!external) {
        webkit_script_message_reply_return_error_message(reply, "the host offers no external object here");
        return;
    }
    if (!external->HasName(name)) {
        webkit_script_message_reply_return_error_message(reply, "Unknown name.");
        return;
    }
    ReplyDone(reply, message);
    // The address comes from the bridge's own world, the origin from its hello.
    platform::ScriptCaller caller;
    caller.identified = true;
    caller.url = StringProperty(message, "url");
    auto known = m_documents.find(document);
    caller.opaqueOrigin = known == m_documents.end() || IsOpaqueOrigin(known->second.origin);
    external->Invoke(caller, name, arguments);  // may end this view: nothing follows
}

void GtkWebView::CallResult(platform::DocumentId document, JSCValue* message) {
    const double number = NumberProperty(message, "id");
    if (number < 1) return;
    auto it = m_calls.find(static_cast<std::uint64_t>(number));
    if (it == m_calls.end() || it->second->document != document) return;
    PendingCall& call = *it->second;
    TakeOutcome(call, message);
    call.done = true;
    m_calls.erase(it);
}

void GtkWebView::TakeOutcome(PendingCall& call, JSCValue* outcome) {
    const std::string status = StringProperty(outcome, "status");
    if (status == "ok") {
        call.result.status = Status::Ok;
        JSCValue* value = Property(outcome, "value");
        call.result.value = FromTagged(value);
        if (value) g_object_unref(value);
    } else if (status == "unknown") {
        call.result.status = Status::UnknownName;
        call.result.errorText = kUnknownNameText;
    } else if (status == "gone") {
        call.result.status = Status::NoDocument;
    } else {
        call.result.status = Status::Failed;
    }
}

gboolean GtkWebView::OnScriptMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                     gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    const std::string kind = StringProperty(message, "kind");
    const std::string key = StringProperty(message, "key");
    if (kind == "hello") {
        ReplyDone(reply, message);
        self->Hello(key, StringProperty(message, "url"), StringProperty(message, "origin"),
                    BooleanProperty(message, "top"));
        return TRUE;
    }
    auto found = self->m_byKey.find(key);
    if (key.empty() || found == self->m_byKey.end()) {
        webkit_script_message_reply_return_error_message(reply, "unknown document");
        return TRUE;
    }
    const platform::DocumentId document = found->second;
    const bool top = document == self->m_top;
    if (kind == "external") {
        self->External(document, message, reply);
        return TRUE;
    }
    ReplyDone(reply, message);
    if (kind == "result") {
        self->CallResult(document, message);
    } else if (kind == "load" && !top) {
        self->m_events.OnDocumentComplete(document, StringProperty(message, "url"), false);
    } else if (kind == "gone") {
        if (!top) {
            self->Forget(document);
        } else {
            // The top document stays the top one until the next commit, without script.
            self->m_byKey.erase(key);
            self->m_documents[document].key.clear();
        }
    }
    return TRUE;
}

gboolean GtkWebView::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return self->RefuseServerError(decision);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string url = uri ? uri : "";

    g_object_ref(decision);
    const std::shared_ptr<bool> alive = self->m_alive;
    bool cancel = false;
    self->m_events.OnBeforeNavigate(self->m_top, url, cancel);
    if (cancel || !*alive) {
        webkit_policy_decision_ignore(decision);
    } else if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        OpenOutside(url);
    } else {
        webkit_policy_decision_use(decision);
    }
    g_object_unref(decision);
    return TRUE;
}

void GtkWebView::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    const gchar* uri = webkit_web_view_get_uri(view);
    const std::string url = uri ? uri : "";
    switch (event) {
        case WEBKIT_LOAD_STARTED:
            self->m_topCommitted = false;
            break;
        case WEBKIT_LOAD_COMMITTED:
            self->TopCommitted();
            self->m_events.OnNavigateComplete(self->m_top, url);
            break;
        case WEBKIT_LOAD_FINISHED:
            // A load that never committed (cancelled, failed early) completes nothing.
            if (self->m_topCommitted) self->m_events.OnDocumentComplete(self->m_top, url, true);
            break;
        default:
            break;
    }
}

bool GtkWebView::RefuseServerError(WebKitPolicyDecision* decision) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return false;
    WebKitURIResponse* answer = webkit_response_policy_decision_get_response(response);
    const guint status = answer ? webkit_uri_response_get_status_code(answer) : 0;
    if (status < 500 || status > 599) return false;
    const gchar* uri = webkit_uri_response_get_uri(answer);
    const std::string url = uri ? uri : "";
    // The load ends as interrupted by policy, which the failure handler passes over.
    webkit_policy_decision_ignore(decision);
    platform::NavigateFailure failure;
    failure.kind = platform::NavigateFailure::Kind::ServerError;
    failure.httpStatus = static_cast<int>(status);
    m_events.OnNavigateError(m_top, url, failure);
    return true;
}

bool GtkWebView::FailureOf(const GError* error, platform::NavigateFailure& failure) {
    using Kind = platform::NavigateFailure::Kind;
    failure = platform::NavigateFailure{};
    if (!error) return false;
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_PLUGIN_ERROR) {
        return false;
    }
    if (error->domain == G_RESOLVER_ERROR) {
        failure.kind = Kind::NameNotFound;
    } else if (error->domain == G_IO_ERROR) {
        switch (error->code) {
            case G_IO_ERROR_CONNECTION_REFUSED:
            case G_IO_ERROR_HOST_UNREACHABLE:
            case G_IO_ERROR_NETWORK_UNREACHABLE:
            case G_IO_ERROR_CONNECTION_CLOSED:
            case G_IO_ERROR_NOT_CONNECTED:
                failure.kind = Kind::NoConnection;
                break;
            case G_IO_ERROR_HOST_NOT_FOUND:
                failure.kind = Kind::NameNotFound;
                break;
            case G_IO_ERROR_TIMED_OUT:
                failure.kind = Kind::TimedOut;
                break;
            default:
                break;
        }
    }
    return true;
}

gboolean GtkWebView::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
    platform::NavigateFailure failure;
    if (FailureOf(error, failure)) {
        auto* self = static_cast<GtkWebView*>(data);
        self->m_events.OnNavigateError(self->m_top, uri ? uri : "", failure);
    }
    // Never the engine's own error page, whatever the failure.
    return TRUE;
}

gboolean GtkWebView::OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    if (!static_cast<GtkWebView*>(data)->m_silent) return FALSE;
    // Unseen, a page's "leave this page?" lets the navigation go on; confirm()
    // answers false and prompt() null.
    if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
        webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
    }
    return TRUE;
}

// The engine does not say which frame the menu is for; the top document's
// handler decides (every document of a view has the same in practice).
gboolean GtkWebView::OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                   gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    auto handler = self->m_handlers.find(self->m_top);
    return handler != self->m_handlers.end() && handler->second->ShowContextMenu();
}

void GtkWebView::OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    static_cast<GtkWebView*>(data)->ForgetAll();
}

gboolean GtkWebView::OnInput(GtkWidget* widget, GdkEvent* event, gpointer data) {
    // A copy: the filter may end this view.
    const InputFilter filter = static_cast<GtkWebView*>(data)->m_filter;
    return filter && filter(widget, *event);
}

}  // namespace platform::gtk
