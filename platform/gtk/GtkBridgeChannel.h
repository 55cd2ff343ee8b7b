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
// isolated script world of every document, so the page's script can neither
// post on its channel nor see the document's key. Where the client's web
// process extension runs (GtkWebExtension), messages come as user messages
// and calls go to the extension, which runs them in the top frame's bridge
// world: the UI process runs no script. Elsewhere messages come on a script
// message channel of that world, and calls run there as functions with the
// call's text as their one argument. A call the extension does not take
// turns the view's calls to script until a message comes from an extension
// again: each new web process loads what the extensions' folder then holds.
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
    // Before the view goes: nothing reaches the bridge any more.
    void Detach();

    // window.external in the page world of the documents still to come, with
    // these names; none: no window.external at all (a page that looks finds nothing).
    void OfferExternal(const std::vector<std::u16string>& names);

    // The roads messages and answers came by so far.
    struct Roads {
        bool extension = false;
        bool script = false;
    };
    Roads RoadsTaken() const { return m_roads; }

    // BridgeEngine
    void SendToTop(std::uint64_t id, const std::string& call) override;
    void SendToFrame(std::uint64_t id, const std::string& call) override;
    bool WaitUntil(const std::function<bool()>& done, int timeoutMs) override;

private:
    // What a call's run needs when it reports back, whether or not the channel lives.
    struct RunContext;

    static gboolean OnScriptMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                    gpointer self);
    static gboolean OnExtensionMessage(WebKitWebView*, WebKitUserMessage* message, gpointer self);
    static void OnExtensionAnswered(GObject* source, GAsyncResult* result, gpointer context);
    static void OnScriptRan(GObject* source, GAsyncResult* result, gpointer context);
    // top: the top document's call; else routed to the frame holding the call's key.
    void Send(std::uint64_t id, bool top, const std::string& call);
    void RunScript(RunContext* context);

    InputHold m_hold;
    GObjectOwner<WebKitUserContentManager> m_content;
    WebKitWebView* m_view = nullptr;  // the view owns this channel
    bridge::PageBridge* m_bridge = nullptr;
    GOwner<WebKitUserScript, webkit_user_script_unref> m_externalScript;
    std::vector<std::u16string> m_externalNames;
    bool m_scriptOnly = false;  // the page's process seems to have no extension
    Roads m_roads;
    // False once the channel is gone: the engine's late answers check it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace platform::gtk
