#pragma once

#include "platform/win32/Win32Api.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/bridge/PageBridge.h"
#include "platform/win32/HandleOwner.h"
#include "platform/win32/webview2/WebView2Abi.h"
#include "platform/win32/webview2/WebView2EventRegistrations.h"

namespace platform::win32 {

// The page bridge's road through WebView2. The bridge's script runs in the
// page's own world (WebView2 has no other) and talks to the host through
// window.chrome.webview; the engine itself tells which slot (the top page or
// one of its frames) and which address each message came from, and the
// bridge takes the sender on the engine's word (PageBridge::MessageSender).
// Calls of page functions run as script in the top document. UI thread only.
class WebView2BridgeChannel : public bridge::BridgeEngine {
public:
    // The page's right button, pressed or released at x, y of the page area
    // (device pixels).
    struct PageInput {
        bool pressed = false;
        int x = 0;
        int y = 0;
        bool shift = false;
    };
    using InputSink = std::function<void(const PageInput&)>;
    static constexpr std::uint64_t kTopChannel = 1;

    WebView2BridgeChannel();
    ~WebView2BridgeChannel() override;
    WebView2BridgeChannel(const WebView2BridgeChannel&) = delete;
    WebView2BridgeChannel& operator=(const WebView2BridgeChannel&) = delete;

    // From now on the messages of webview's documents reach bridge, and the
    // page's right button reaches input. false: the runtime refused.
    bool Attach(webview2::ICoreWebView2* webview, bridge::PageBridge& bridge, InputSink input);
    // The bridge's scripts for every document to come; waits (at most
    // timeoutMs) until the runtime has them. false: it refused or did not answer.
    bool AddDocumentScripts(int timeoutMs);
    // window.external in the documents still to come, with these names; none:
    // no window.external at all.
    void OfferExternal(const std::vector<std::u16string>& names);
    // A style sheet for the documents to come and the one shown.
    void AddStyleSheet(const char* css);
    // No message or answer reaches the bridge any more.
    void Detach();

    // BridgeEngine
    void SendToTop(std::uint64_t id, const std::string& call) override;
    void SendToFrame(std::uint64_t id, const std::string& call) override;
    bool WaitUntil(const std::function<bool()>& done, int timeoutMs) override;

private:
    void Receive(const bridge::PageBridge::MessageSender& sender, webview2::ICoreWebView2WebMessageReceivedEventArgs* args);
    void AddFrame(webview2::ICoreWebView2FrameCreatedEventArgs* args);
    // Runs body as a function of call in the top document; done gets its
    // result as JSON, or null.
    void RunInTop(const char* body, const std::string& call, std::function<void(const std::string*)> done);
    // Adds script for every document to come; added gets its id (empty: refused).
    void AddScript(const std::string& script, std::function<void(const std::wstring&)> added);
    void LogRefused(const std::string& url, const char* reason);

    webview2::ICoreWebView2* m_webview = nullptr;  // the view holds it
    bridge::PageBridge* m_bridge = nullptr;
    InputSink m_input;
    WebView2EventRegistrations m_events;
    // The frames' handlers by sender slot; those of destroyed frames wait to be taken back.
    std::map<std::uint64_t, std::unique_ptr<WebView2EventRegistrations>> m_frames;
    std::vector<std::unique_ptr<WebView2EventRegistrations>> m_retired;
    std::uint64_t m_lastChannel = kTopChannel;
    std::vector<std::u16string> m_externalNames;
    bool m_externalOffered = false;
    std::wstring m_externalScript;  // the id of the one in force, once the runtime told
    unsigned m_externalGeneration = 0;
    unsigned m_refusalsLogged = 0;
    // False once the channel is gone: the runtime's late answers check it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace platform::win32
