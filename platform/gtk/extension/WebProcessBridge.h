#pragma once

#include <webkit2/webkit-web-extension.h>

#include <string>

#include "platform/gtk/GObjectOwner.h"

namespace platform::gtk::extension {

// The page bridge's half in the web process, loaded as the client's web
// extension. It gives every document's bridge world a native function that
// posts the bridge's messages to the view as user messages, and runs the
// view's calls in the top document's bridge world, answering each by reply.
// So the UI process never runs script, and starts no script engine.
class WebProcessBridge {
public:
    // topCall, router: the bodies of the functions a call runs (one argument, call).
    WebProcessBridge(WebKitWebExtension* extension, std::string topCall, std::string router);
    WebProcessBridge(const WebProcessBridge&) = delete;
    WebProcessBridge& operator=(const WebProcessBridge&) = delete;

private:
    static void OnPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer self);
    static void OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                                      gpointer self);
    static gboolean OnViewMessage(WebKitWebPage* page, WebKitUserMessage* message, gpointer self);
    // qvBridgeNative(text, done) of a document: the page it posts for is held weakly.
    static void Post(GPtrArray* arguments, GWeakRef* page);
    static void OnPosted(GObject* page, GAsyncResult* result, gpointer done);

    // The top call's function (top) or the router's in context.
    GObjectOwner<JSCValue> FunctionIn(JSCContext* context, bool top) const;
    // The call run in the top document's bridge world; its result, or null.
    GObjectOwner<JSCValue> RunInTop(WebKitWebPage* page, bool top, const char* call) const;

    WebKitScriptWorld* m_world;
    std::string m_topCall;
    std::string m_router;
};

}  // namespace platform::gtk::extension
