#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/bridge/PageBridge.h"
#include "platform/gtk/GObjectOwner.h"

namespace platform::gtk {

// The page bridge's road through WebKitGTK. The bridge's script runs in an
// isolated script world of every document, with a script message channel
// that exists in that world only, so the page's script can neither post on it
// nor see the document's key. Messages arrive as text and go to the
// PageBridge; calls of page functions run as functions in the top frame's
// bridge world, with the call's text as their one argument.
class GtkBridgeChannel : public bridge::BridgeEngine {
public:
    // on: a caller starts waiting for the page; off: it stopped.
    using InputHold = std::function<void(bool on)>;

    explicit GtkBridgeChannel(InputHold hold = {});
    ~GtkBridgeChannel() override;
    GtkBridgeChannel(const GtkBridgeChannel&) = delete;
    GtkBridgeChannel& operator=(const GtkBridgeChannel&) = delete;

    // The user content the view is made with (scripts, style sheets).
    WebKitUserContentManager* Content() const { return m_content.get(); }
    // From now on the view's calls go through its engine and its messages reach bridge.
    void Attach(WebKitWebView* view, bridge::PageBridge& bridge);

    // window.external in the page world of the documents still to come, with
    // these names; none: no window.external at all (a page that looks finds nothing).
    void OfferExternal(const std::vector<std::u16string>& names);

    // BridgeEngine
    void SendToTop(std::uint64_t id, const std::string& call) override;
    void SendToFrame(std::uint64_t id, const std::string& call) override;
    bool WaitUntil(const std::function<bool()>& done, int timeoutMs) override;

private:
    static gboolean OnScriptMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                    gpointer self);
    static void OnRouted(GObject* source, GAsyncResult* result, gpointer context);
    static void OnTopCalled(GObject* source, GAsyncResult* result, gpointer context);
    void Run(std::uint64_t id, const char* body, const std::string& call, GAsyncReadyCallback done);

    InputHold m_hold;
    GObjectOwner<WebKitUserContentManager> m_content;
    WebKitWebView* m_view = nullptr;  // the view owns this channel
    bridge::PageBridge* m_bridge = nullptr;
    GOwner<WebKitUserScript, webkit_user_script_unref> m_externalScript;
    std::vector<std::u16string> m_externalNames;
    // False once the channel is gone: the engine's late answers check it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace platform::gtk
