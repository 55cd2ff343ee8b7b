#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/Ui.h"
#include "platform/WebView.h"
#include "platform/gtk/GtkTextCodec.h"

namespace platform::gtk {

class GtkWebView;

// How the engine's view is made.
struct GtkWebViewOptions {
    WebKitWebView* related = nullptr;  // shares this view's web process; null: a process of its own
    bool compositing = true;           // false: never accelerated compositing
    bool webGl = true;                 // false: pages get no WebGL context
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
// Documents: the top page gets a fresh id when its load commits (navigate
// complete) and completes when the load finishes. Frames are known through a
// script that runs at the start of every document in an isolated script world
// (GtkBridgeScript.h), out of the page's reach: its "hello" gives the frame's
// document a fresh id (navigate complete), its "load" completes it. Every
// document has a secret key, so a frame can only act as itself; at most
// kMaxDocuments are tracked. Before-navigate reports the top document for
// frames too (the engine does not say which frame navigates).
//
// A failed load of the top page (load-failed, or a 5xx answer to its main
// resource, which is stopped) is told to the host and the engine's own error
// page is never shown.
//
// window.external exists only where the host offers an external object. Its
// calls arrive as script messages from the calling document's bridge, bounded
// there (GtkBridgeScript.h), and reach the external object of that document's
// UI handler, after HasName, with the document's address as the caller. They
// are not synchronous for the page: the call returns before the host has run it.
//
// CallFunction hands a call of the top document to its bridge directly and a
// frame's through a router in the top frame's bridge world, which posts it to
// the frame's bridge, which runs it in the page's world and posts the outcome
// back; the caller waits in a nested main loop (bounded by kCallTimeoutMs), so
// events go on being dispatched meanwhile, and calls the page makes to the host
// during it are handled at once. PostFunction hands the call over the same way
// and returns at once; the engine keeps the order of both. Names and arguments
// are in the skin's code page and never become script text.
class GtkWebView : public platform::WebView {
public:
    static constexpr int kCallTimeoutMs = 10000;
    static constexpr std::size_t kMaxDocuments = 1000;
    // The DISP_E_UNKNOWNNAME text of Windows.
    static constexpr const char* kUnknownNameText = "Unknown name.\r\n";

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
    platform::DocumentId TopDocument() const override { return m_top; }
    bool InstallUiHandler(platform::DocumentId document, platform::DocHostUiHandler& handler) override;
    platform::ScriptCallResult CallFunction(platform::DocumentId document, const std::string& name,
                                            const std::vector<std::string>& arguments) override;
    platform::ScriptCallResult PostFunction(platform::DocumentId document, const std::string& name,
                                            const std::vector<std::string>& arguments) override;
    bool HasScript(platform::DocumentId document) const override;
    void SetDefaultUiHandler(platform::DocHostUiHandler* handler) override;

    // What a failed load of the top page was, by the engine's error; false for
    // loads that were cancelled or stopped on purpose, which are no failure.
    static bool FailureOf(const GError* error, platform::NavigateFailure& failure);

    // The documents the host keeps track of (page and frames).
    std::size_t TrackedDocuments() const { return m_documents.size(); }

    GtkWidget* HostWidget() const { return m_host; }
    WebKitWebView* EngineView() const { return m_view; }

private:
    struct Document {
        std::string key;     // empty until the document's script said hello
        std::string origin;
        bool top = false;
    };
    struct PendingCall {
        platform::DocumentId document = platform::kNoDocument;
        bool done = false;
        platform::ScriptCallResult result;
    };

    static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
    static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self);
    // A server error as the answer to the top page: stopped, and told as a failure.
    bool RefuseServerError(WebKitPolicyDecision* decision);
    static gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
    static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer self);
    static gboolean OnScriptMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                    gpointer self);
    static void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
    static gboolean OnInput(GtkWidget* widget, GdkEvent* event, gpointer self);
    static void OnRouted(GObject* source, GAsyncResult* result, gpointer context);
    static void OnTopCalled(GObject* source, GAsyncResult* result, gpointer context);

    void TopCommitted();
    void Hello(const std::string& key, const std::string& url, const std::string& origin, bool top);
    void External(platform::DocumentId document, JSCValue* message, WebKitScriptMessageReply* reply);
    void CallResult(platform::DocumentId document, JSCValue* message);
    // The document's { status, value } answer to a call.
    static void TakeOutcome(PendingCall& call, JSCValue* outcome);
    // Ok, or why the document cannot be called.
    platform::ScriptCallResult::Status Addressable(platform::DocumentId document) const;
    // Hands call id to the document's bridge; its outcome goes to m_calls[id], if any.
    void SendCall(std::uint64_t id, const Document& target, const std::string& name,
                  const std::vector<std::string>& arguments);
    // Forgets documents (all of them, or one frame) and fails the calls to them.
    void ForgetAll();
    void Forget(platform::DocumentId document);
    void FinishCall(std::uint64_t id, platform::ScriptCallResult::Status status);
    void ApplyHostFlags(platform::DocHostUiHandler& handler);
    void SyncExternalScript();
    void UpdatePageArea();

    platform::WebViewEvents& m_events;
    InputFilter m_filter;
    GtkWidget* m_host;
    WebKitWebView* m_view;
    WebKitUserContentManager* m_content;
    WebKitUserStyleSheet* m_noScrollBars = nullptr;
    bool m_noScrollBarsApplied = false;
    WebKitUserScript* m_externalScript = nullptr;
    bool m_externalScriptAdded = false;
    std::vector<std::u16string> m_externalNames;
    platform::DocHostUiHandler* m_defaultHandler = nullptr;
    GtkTextCodec m_codec;
    platform::Rect m_rect;
    std::string m_text;
    int m_pageWidth;
    int m_pageHeight;
    bool m_redraw = true;
    bool m_silent = false;
    bool m_topCommitted = false;

    platform::DocumentId m_lastDocument = platform::kNoDocument;
    platform::DocumentId m_top = platform::kNoDocument;
    std::map<platform::DocumentId, Document> m_documents;
    std::map<std::string, platform::DocumentId> m_byKey;
    std::map<platform::DocumentId, platform::DocHostUiHandler*> m_handlers;
    // A top document's hello that came before its commit.
    std::string m_pendingTopKey;
    std::string m_pendingTopOrigin;

    std::uint64_t m_lastCall = 0;
    std::map<std::uint64_t, PendingCall*> m_calls;
    // False once the object is gone: handlers that call out check it after.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace platform::gtk
