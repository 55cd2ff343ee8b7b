#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/bridge/PageBridge.h"
#include "platform/Ui.h"
#include "platform/WebView.h"
#include "platform/gtk/GObjectOwner.h"
#include "platform/gtk/GtkBridgeChannel.h"
#include "platform/gtk/GtkTextCodec.h"

namespace platform::gtk {

class GtkWebView;

// How the engine's view is made.
struct GtkWebViewOptions {
    WebKitWebView* related = nullptr;  // shares this view's web process; null: a process of its own
    WebKitWebContext* context = nullptr;  // without related: the view's context; null: the default one
    bool compositing = true;           // false: never accelerated compositing
    bool webGl = true;                 // false: pages get no WebGL context
    // Told when a caller starts and stops waiting for the page (the Ui holds input meanwhile).
    GtkBridgeChannel::InputHold inputHold;
};

// The web view as the client's Ui makes it: a child of spec.parent's client
// area, its input passing through the window chain's pre-translation first.
std::unique_ptr<GtkWebView> CreateGtkWebView(const platform::ChildSpec& spec, platform::WebViewEvents& events,
                                             const GtkWebViewOptions& options = {});

// A WebKitWebView inside a host widget placed in a GtkFixed.
//
// The host (a GtkFixed, the Window) keeps the child's rectangle; the page area
// (the WebKitWebView) sits at its top-left corner with the page size, clipped
// to the host. A page size of 0 x 0 or redraw off hides the page area.
//
// Documents, window.external and calls of page functions are the page
// bridge's (platform/bridge/PageBridge.h), over GtkBridgeChannel: the top page gets a
// fresh document when its load commits and completes when the load finishes;
// frames are known from their bridge. Before-navigate reports the top document
// for frames too (the engine does not say which frame navigates).
// window.external calls are not synchronous for the page: the call returns
// before the host has run it.
//
// A failed load of the top page (load-failed, or a 5xx answer to its main
// resource, which is stopped) is told to the host and the engine's own error
// page is never shown. A page whose process crashed is loaded again (once in
// ten seconds at most).
class GtkWebView : public platform::WebView {
public:
    // Input the view sees before the engine: true swallows the event.
    using InputFilter = std::function<bool(GtkWidget* widget, const GdkEvent& event)>;

    GtkWebView(GtkWidget* container, const platform::ChildSpec& spec, platform::WebViewEvents& events,
               InputFilter filter = {}, const GtkWebViewOptions& options = {});
    ~GtkWebView() override;
    GtkWebView(const GtkWebView&) = delete;
    GtkWebView& operator=(const GtkWebView&) = delete;

    // Window
    platform::WindowId Id() const override;
    void SetText(const std::string& text) override { m_text = text; }
    std::string GetText() const override { return m_text; }
    platform::Rect GetRect() const override { return m_rect; }
    void SetRect(const platform::Rect& rect) override;
    void Show(platform::ShowCommand command) override;
    bool IsVisible() const override;
    void Invalidate() override;
    void SetRedraw(bool on) override;
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override;
    void Close() override {}  // a child control has nothing to close
    void SetFocus() override;

    // WebView
    void Navigate(const std::string& url) override;
    void LoadHtml(const std::string& html) override;
    void SetPageWidth(int width) override;
    void SetPageHeight(int height) override;
    void SetSilent(bool silent) override { m_silent = silent; }
    platform::DocumentId TopDocument() const override { return m_bridge.TopDocument(); }
    bool InstallUiHandler(platform::DocumentId document, platform::DocHostUiHandler& handler) override;
    platform::ScriptCallResult CallFunction(platform::DocumentId document, const std::string& name,
                                            const std::vector<std::string>& arguments) override;
    platform::ScriptCallResult PostFunction(platform::DocumentId document, const std::string& name,
                                            const std::vector<std::string>& arguments) override;
    bool HasScript(platform::DocumentId document) const override { return m_bridge.HasScript(document); }
    void SetDefaultUiHandler(platform::DocHostUiHandler* handler) override;

    // The roads the page bridge took so far.
    GtkBridgeChannel::Roads BridgeRoads() const { return m_channel.RoadsTaken(); }
    // The documents the host keeps track of (page and frames).
    std::size_t TrackedDocuments() const { return m_bridge.TrackedDocuments(); }

    GtkWidget* HostWidget() const { return m_host.get(); }
    WebKitWebView* EngineView() const { return m_view.get(); }

private:
    static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
    static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self);
    // A server error as the answer to the top page: stopped, and told as a failure.
    bool RefuseServerError(WebKitPolicyDecision* decision);
    static gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
    static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer self);
    static void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
    static gboolean OnInput(GtkWidget* widget, GdkEvent* event, gpointer self);

    void ApplyHostFlags(platform::DocHostUiHandler& handler);
    // The engine defines window.external when a document starts, before the
    // host sees the document: it offers the names of the view's external objects.
    void SyncExternalScript();
    void UpdatePageArea();

    platform::WebViewEvents& m_events;
    InputFilter m_filter;
    GObjectOwner<GtkWidget> m_host;
    GtkTextCodec m_codec;
    GtkBridgeChannel m_channel;
    GObjectOwner<WebKitWebView> m_view;
    bridge::PageBridge m_bridge;
    GOwner<WebKitUserStyleSheet, webkit_user_style_sheet_unref> m_noScrollBars;
    bool m_noScrollBarsApplied = false;
    platform::DocHostUiHandler* m_defaultHandler = nullptr;
    platform::Rect m_rect;
    std::string m_text;
    int m_pageWidth;
    int m_pageHeight;
    bool m_redraw = true;
    bool m_silent = false;
    // When a crashed page was last loaded again (monotonic µs; 0: never).
    static constexpr gint64 kReloadInterval = 10 * G_TIME_SPAN_SECOND;
    gint64 m_lastReload = 0;
    // False once the object is gone: handlers that call out check it after.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace platform::gtk
