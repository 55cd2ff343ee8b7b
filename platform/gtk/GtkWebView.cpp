/*
 * Hosts a WebKitWebView inside a GtkFixed and turns the engine's signals into bridge steps and
 * host events. Loads go out through Navigate or LoadHtml; what the engine then reports comes back
 * through the static handlers, which get the object as their data pointer. Load events move the
 * page bridge's top document along, and policy, failure and crash handlers decide what the user is
 * shown. Geometry calls store the wanted sizes and leave it to UpdatePageArea to apply them to the
 * page. Handlers that call the host must allow for the view being destroyed during that call.
 */
#include "platform/gtk/GtkWebView.h"

#include <gio/gio.h>

#include <algorithm>
#include <vector>

#include "base/Log.h"
#include "platform/bridge/BridgeScripts.h"
#include "platform/gtk/GtkChildEnvironment.h"
#include "platform/gtk/GtkNavigateFailure.h"

namespace platform::gtk {

namespace {

// Windows opens a new browser window for these; the desktop's browser does here.
void OpenOutside(const std::string& url) {
    GText scheme(g_uri_parse_scheme(url.c_str()));
    const bool web =
        scheme && (g_ascii_strcasecmp(scheme.get(), "http") == 0 || g_ascii_strcasecmp(scheme.get(), "https") == 0);
    if (web) GtkChildEnvironment::OpenUri(url.c_str());
}

// Not webkit_web_view_new_with_related_view: it would share the related
// view's content manager, whose bridge belongs to that view.
WebKitWebView* NewEngineView(WebKitUserContentManager* content, const GtkWebViewOptions& options) {
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, "related-view",
                                              options.related, "web-context", options.context, nullptr));
    // A new widget starts with a floating reference; sinking it gives the caller a reference of
    // its own, which m_view takes over.
    g_object_ref_sink(view);
    if (!options.compositing) {
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    if (!options.webGl) webkit_settings_set_enable_webgl(webkit_web_view_get_settings(view), FALSE);
    return view;
}

}  // namespace

// Members are built in the order the class declares them, whatever is written here: the codec and
// the channel come before the view, which needs the channel's content manager, and the bridge
// comes after both. Moving those fields in the class would hand out objects not yet built.
GtkWebView::GtkWebView(GtkWidget* container, const platform::ChildSpec& spec, platform::WebViewEvents& events,
                       InputFilter filter, const GtkWebViewOptions& options)
    : m_events(events),
      m_filter(std::move(filter)),
      m_host(SinkOwned(gtk_fixed_new())),
      m_channel(options.inputHold),
      m_view(NewEngineView(m_channel.Content(), options)),
      m_bridge(m_channel, events, m_codec),
      m_rect(spec.rect),
      m_pageWidth(spec.rect.Width()),
      m_pageHeight(spec.rect.Height()) {
    // Has to wait until here, as it takes both the finished view and the bridge.
    m_channel.Attach(m_view.get(), m_bridge);
    WebKitWebView* view = m_view.get();
    g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), this);
    g_signal_connect(view, "script-dialog", G_CALLBACK(OnScriptDialog), this);
    g_signal_connect(view, "context-menu", G_CALLBACK(OnContextMenu), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), this);
    // Connected handlers for input events run before the widget's own, so a TRUE from OnInput
    // keeps the event from the engine.
    g_signal_connect(view, "button-press-event", G_CALLBACK(OnInput), this);
    g_signal_connect(view, "button-release-event", G_CALLBACK(OnInput), this);
    g_signal_connect(view, "key-press-event", G_CALLBACK(OnInput), this);

    gtk_fixed_put(GTK_FIXED(m_host.get()), GTK_WIDGET(view), 0, 0);
    if (container) gtk_fixed_put(GTK_FIXED(container), m_host.get(), m_rect.left, m_rect.top);
    // GTK reads a size request of -1 as "no request" and rejects lower ones, so an inverted
    // rectangle is taken as 0.
    gtk_widget_set_size_request(m_host.get(), std::max(0, m_rect.Width()), std::max(0, m_rect.Height()));
    UpdatePageArea();
    if (spec.visible) gtk_widget_show(m_host.get());
}

// The order matters. The flag goes first, for a handler still on the stack; the channel lets go
// while view and bridge exist; the signals are cut before the widgets are destroyed, so that
// teardown cannot call back into this object. The owners drop their references after the body.
GtkWebView::~GtkWebView() {
    *m_alive = false;
    m_channel.Detach();
    g_signal_handlers_disconnect_by_data(m_view.get(), this);
    gtk_widget_destroy(m_host.get());
}

platform::WindowId GtkWebView::Id() const { return reinterpret_cast<platform::WindowId>(m_host.get()); }

void GtkWebView::SetRect(const platform::Rect& rect) {
    m_rect = rect;
    GtkWidget* container = gtk_widget_get_parent(m_host.get());
    // Without a GtkFixed as parent there is nothing to move in, and only the size is applied.
    if (container && GTK_IS_FIXED(container)) gtk_fixed_move(GTK_FIXED(container), m_host.get(), rect.left, rect.top);
    gtk_widget_set_size_request(m_host.get(), std::max(0, rect.Width()), std::max(0, rect.Height()));
    // The control fills its host again, as the Windows host resizes it.
    m_pageWidth = rect.Width();
    // Replaces any earlier page size: with a page width of 300 set, a new rectangle 1000 wide
    // makes the page 1000 wide, so a narrower page must be set again afterwards.
    m_pageHeight = rect.Height();
    UpdatePageArea();
}

void GtkWebView::Show(platform::ShowCommand command) {
    // Touches the host alone. A page hidden by redraw off or an empty size stays hidden when the
    // host is shown.
    if (command == platform::ShowCommand::Hide) gtk_widget_hide(m_host.get());
    else gtk_widget_show(m_host.get());
}

// True only if the host and all its parents are marked visible, so it can be false right after
// Show while a container is hidden.
bool GtkWebView::IsVisible() const { return gtk_widget_is_visible(m_host.get()); }

void GtkWebView::Invalidate() { gtk_widget_queue_draw(GTK_WIDGET(m_view.get())); }

void GtkWebView::SetRedraw(bool on) {
    m_redraw = on;
    UpdatePageArea();
}

void GtkWebView::SetEnabled(bool enabled) { gtk_widget_set_sensitive(m_host.get(), enabled); }

// The host's own flag; a disabled parent does not change the answer.
bool GtkWebView::IsEnabled() const { return gtk_widget_get_sensitive(m_host.get()); }

void GtkWebView::SetFocus() { gtk_widget_grab_focus(GTK_WIDGET(m_view.get())); }

void GtkWebView::Navigate(const std::string& url) {
    // Must come before the load, since the new document takes the offered names as it starts.
    SyncExternalScript();
    webkit_web_view_load_uri(m_view.get(), m_codec.AnsiToUtf8(url).c_str());
}

void GtkWebView::LoadHtml(const std::string& html) {
    SyncExternalScript();
    // The text goes in unconverted, unlike an address in Navigate, so it has to be UTF-8 already.
    webkit_web_view_load_html(m_view.get(), html.c_str(), "about:blank");
}

void GtkWebView::SetDefaultUiHandler(platform::DocHostUiHandler* handler) {
    // Kept as a bare pointer and read again at each sync: the handler must live until another one
    // or null is set.
    m_defaultHandler = handler;
    SyncExternalScript();
}

void GtkWebView::SyncExternalScript() { m_channel.OfferExternal(m_bridge.OfferedNames(m_defaultHandler)); }

void GtkWebView::SetPageWidth(int width) {
    m_pageWidth = width;
    UpdatePageArea();
}

void GtkWebView::SetPageHeight(int height) {
    m_pageHeight = height;
    UpdatePageArea();
}

void GtkWebView::UpdatePageArea() {
    GtkWidget* page = GTK_WIDGET(m_view.get());
    // The smaller of wish and host counts on each axis: a page of 1000 x 400 in a host of 800 x
    // 600 gets 800 x 400.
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
    if (!m_bridge.InstallUiHandler(document, handler)) return false;
    // A frame's handler leaves the scroll bars alone. When the bridge refuses the handler, neither
    // flags nor offered names change.
    if (document == m_bridge.TopDocument()) ApplyHostFlags(handler);
    SyncExternalScript();
    return true;
}

// Scroll bars follow the top document's handler; the sheet covers every frame.
void GtkWebView::ApplyHostFlags(platform::DocHostUiHandler& handler) {
    const bool wanted = (handler.GetHostFlags() & platform::HostFlag::kScrollNo) != 0;
    // Keeps a repeated install from adding the sheet twice. It starts as not applied, so a first
    // handler without kScrollNo creates nothing.
    if (wanted == m_noScrollBarsApplied) return;
    WebKitUserContentManager* content = m_channel.Content();
    if (!m_noScrollBars) {
        m_noScrollBars.reset(webkit_user_style_sheet_new(bridge::kNoScrollBarsStyle,
                                                         WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                         WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr));
    }
    // Removal clears every sheet in this content manager, so any other sheet added to it would go
    // as well.
    if (wanted) webkit_user_content_manager_add_style_sheet(content, m_noScrollBars.get());
    else webkit_user_content_manager_remove_all_style_sheets(content);
    m_noScrollBarsApplied = wanted;
}

platform::ScriptCallResult GtkWebView::CallFunction(platform::DocumentId document, const std::string& name,
                                                    const std::vector<std::string>& arguments) {
    return m_bridge.Call(document, name, arguments);
}

platform::ScriptCallResult GtkWebView::PostFunction(platform::DocumentId document, const std::string& name,
                                                    const std::vector<std::string>& arguments) {
    return m_bridge.Post(document, name, arguments);
}

gboolean GtkWebView::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    // FALSE from a policy handler leaves the decision to the engine, which is what happens to
    // answers that are not refused.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return self->RefuseServerError(decision);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string url = uri ? uri : "";

    // The host's answer may destroy this view, yet the decision must still be settled afterwards;
    // the extra reference keeps it valid until then.
    GObjectOwner<WebKitPolicyDecision> held(WEBKIT_POLICY_DECISION(g_object_ref(decision)));
    // A copy of the shared pointer, because the member itself goes with the view. Once the flag
    // reads false, self must not be touched.
    const std::shared_ptr<bool> alive = self->m_alive;
    bool cancel = false;
    self->m_events.OnBeforeNavigate(self->m_bridge.TopDocument(), url, cancel);
    if (cancel || !*alive) {
        webkit_policy_decision_ignore(decision);
    } else if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // The engine opens no window of its own, whatever the address; http and https ones go to
        // the desktop's browser.
        webkit_policy_decision_ignore(decision);
        OpenOutside(url);
    } else {
        webkit_policy_decision_use(decision);
    }
    return TRUE;
}

void GtkWebView::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    const gchar* uri = webkit_web_view_get_uri(view);
    const std::string url = uri ? uri : "";
    switch (event) {
        case WEBKIT_LOAD_STARTED:
            self->m_bridge.TopStarted();
            break;
        case WEBKIT_LOAD_COMMITTED:
            // Read at commit, the address is the one reached after redirects, which may differ
            // from the one asked for.
            self->m_bridge.TopCommitted(url);
            break;
        case WEBKIT_LOAD_FINISHED:
            self->m_bridge.TopFinished(url);
            break;
        default:
            break;
    }
}

bool GtkWebView::RefuseServerError(WebKitPolicyDecision* decision) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    // Server errors for images, scripts and frames pass through; only the top page's own answer is
    // judged.
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return false;
    WebKitURIResponse* answer = webkit_response_policy_decision_get_response(response);
    const guint status = answer ? webkit_uri_response_get_status_code(answer) : 0;
    // A missing answer counts as status 0 and passes. A 404 is shown as the server sent it, while
    // a 503 is stopped.
    if (status < 500 || status > 599) return false;
    const gchar* uri = webkit_uri_response_get_uri(answer);
    const std::string url = uri ? uri : "";
    // The load ends as interrupted by policy, which the failure handler passes over.
    webkit_policy_decision_ignore(decision);
    platform::NavigateFailure failure;
    failure.kind = platform::NavigateFailure::Kind::ServerError;
    failure.httpStatus = static_cast<int>(status);
    // Comes last, as the host may react by ending the view; no member is used after it.
    m_events.OnNavigateError(m_bridge.TopDocument(), url, failure);
    return true;
}

gboolean GtkWebView::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
    platform::NavigateFailure failure;
    // False marks an ending that is no failure to report, such as the policy interruption
    // RefuseServerError causes.
    if (NavigateFailureOf(error, failure)) {
        auto* self = static_cast<GtkWebView*>(data);
        self->m_events.OnNavigateError(self->m_bridge.TopDocument(), uri ? uri : "", failure);
    }
    // Never the engine's own error page, whatever the failure.
    return TRUE;
}

gboolean GtkWebView::OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    // FALSE lets the engine show its own dialog; TRUE below suppresses it.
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
    platform::DocHostUiHandler* handler = self->m_bridge.HandlerOf(self->m_bridge.TopDocument());
    // True suppresses the engine's menu. Without a handler the menu appears.
    return handler && handler->ShowContextMenu();
}

// A game that stops for a crashed page starts again rather than stay blank;
// a page that ends its process again within a while is left ended.
void GtkWebView::OnWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                        gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    // Done for every reason, before any return: the bridge must learn that the process is gone
    // even when no reload follows.
    self->m_bridge.EngineGone();
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    const gint64 now = g_get_monotonic_time();
    // Times are in microseconds. After a reload at 100 s, a crash at 106 s is left alone, and one
    // at 111 s is reloaded. A crash left alone does not move m_lastReload, so the interval counts
    // from the last reload.
    const bool again = self->m_lastReload != 0 && now - self->m_lastReload < kReloadInterval;
    const char* what = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "went over its memory limit" : "crashed";
    LogLine("page", std::string("the engine's page process ") + what +
                        (again ? " again: the page is left as it is" : ": the page is loaded again"));
    if (again) return;
    self->m_lastReload = now;
    webkit_web_view_reload(view);
}

gboolean GtkWebView::OnInput(GtkWidget* widget, GdkEvent* event, gpointer data) {
    // A copy: the filter may end this view.
    const InputFilter filter = static_cast<GtkWebView*>(data)->m_filter;
    // An empty filter gives FALSE and the engine gets the event.
    return filter && filter(widget, *event);
}

}  // namespace platform::gtk
