#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/bridge/BridgeMessage.h"
#include "platform/bridge/DocumentTable.h"
#include "platform/System.h"
#include "platform/WebView.h"

namespace bridge {

// What a web engine does for the bridge: it carries strings and runs the loop.
class BridgeEngine {
public:
    virtual ~BridgeEngine() = default;
    // Runs TopCallFunction in the top document's bridge with call (its JSON
    // text) and reports its answer to PageBridge::TopAnswered(id, ...).
    virtual void SendToTop(std::uint64_t id, const std::string& call) = 0;
    // Runs RouterFunction in the top document's bridge with call and reports
    // whether any window was addressed to PageBridge::Routed(id, ...).
    virtual void SendToFrame(std::uint64_t id, const std::string& call) = 0;
    // Dispatches the UI's events until done() holds or timeoutMs has passed
    // (false then). The engine may be destroyed meanwhile: it touches none of
    // its own state once done() holds.
    virtual bool WaitUntil(const std::function<bool()>& done, int timeoutMs) = 0;
};

// The engine-neutral half of a web view's page bridge: the documents and
// their keys, the calls of page functions and their outcomes, window.external
// calls and whom they are charged to. An engine adapter feeds it the engine's
// events and the bridge's message texts (BridgeScripts.h), and carries the
// calls it sends.
//
// Calls of page functions: the top document's go straight to its bridge, a
// frame's through the router in the top document's bridge, which posts it to
// the frame's bridge, which answers with a "result" message. Call waits for
// the answer while the engine dispatches events (bounded by kCallTimeoutMs);
// calls the page makes to the host meanwhile are handled at once. Post hands
// the call over the same way and returns; the engine keeps the order of both.
// Names and arguments are in the skin's code page.
class PageBridge {
public:
    // Who sent a message, where the engine itself tells: its slot (the top page,
    // or one frame) and the address of the document in it. An engine whose page
    // can reach the bridge's channel (no isolated world) tells it, and a
    // document's bridge is then taken on the engine's word: a hello only from
    // the slot it names, once per document that slot started (see
    // ChannelStarted), with the origin of that address or none; every other
    // message only from the slot that greeted with its key.
    struct MessageSender {
        std::uint64_t channel = 0;  // not 0
        bool top = false;
        std::string url;
    };

    // What an engine answers the message's sender; refused carries the reason.
    struct Reply {
        bool refused = false;
        const char* reason = "";
        bool forged = false;  // refused on the engine's word of who sent it
    };
    using ReplyFunction = std::function<void(const Reply&)>;

    PageBridge(BridgeEngine& engine, platform::WebViewEvents& events, platform::TextCodec& codec);
    ~PageBridge();
    PageBridge(const PageBridge&) = delete;
    PageBridge& operator=(const PageBridge&) = delete;

    // The engine's events of the top page: a load started, committed its
    // document (navigate complete), finished (document complete), and the
    // engine's process ended (every document is gone).
    void TopStarted() { m_documents.TopStarted(); }
    void TopCommitted(const std::string& url);
    void TopFinished(const std::string& url);
    void EngineGone();
    // A new document started in the sender slot channel: it may say hello once.
    void ChannelStarted(std::uint64_t channel);
    // The slot itself went (a frame removed): nothing more comes from it.
    void ChannelGone(std::uint64_t channel) { m_greeting.erase(channel); }

    // A message of a document's bridge. reply is called once, before the host
    // acts on it (which may end the view: the caller does nothing after).
    // sender: what the engine tells of who sent it (null: nothing); its address
    // is then the caller's in place of the one the bridge gave.
    void Receive(const std::string& text, const ReplyFunction& reply, const MessageSender* sender = nullptr);
    // The engine's report on a call sent with SendToFrame / SendToTop (null
    // answer: the document had no bridge, or the engine failed).
    void Routed(std::uint64_t id, bool addressed);
    void TopAnswered(std::uint64_t id, const std::string* answer);

    platform::DocumentId TopDocument() const { return m_documents.Top(); }
    bool InstallUiHandler(platform::DocumentId document, platform::DocHostUiHandler& handler);
    platform::DocHostUiHandler* HandlerOf(platform::DocumentId document) const;
    platform::ScriptCallResult Call(platform::DocumentId document, const std::string& name,
                                    const std::vector<std::string>& arguments);
    platform::ScriptCallResult Post(platform::DocumentId document, const std::string& name,
                                    const std::vector<std::string>& arguments);
    bool HasScript(platform::DocumentId document) const;
    // The names the external objects of the documents' handlers and of
    // defaultHandler offer, each once.
    std::vector<std::u16string> OfferedNames(platform::DocHostUiHandler* defaultHandler) const;
    std::size_t TrackedDocuments() const { return m_documents.Size(); }

private:
    struct PendingCall {
        platform::DocumentId document = platform::kNoDocument;
        bool done = false;
        platform::ScriptCallResult result;
    };

    void Hello(const BridgeMessage& message, const MessageSender* sender);
    // Why the engine's word refuses the message, or null.
    const char* RefusedBySender(const BridgeMessage& message, const MessageSender& sender) const;
    void External(platform::DocumentId document, const BridgeMessage& message, const ReplyFunction& reply,
                  const MessageSender* sender);
    void Result(platform::DocumentId document, const BridgeMessage& message);
    void Gone(platform::DocumentId document);
    // Hands call id to the document's bridge.
    void Send(std::uint64_t id, platform::DocumentId document, const std::string& name,
              const std::vector<std::string>& arguments);
    void Finish(std::uint64_t id, const platform::ScriptCallResult& result);
    // Fails the calls waiting on one document, or on all (kNoDocument).
    void FailCalls(platform::DocumentId document);

    BridgeEngine& m_engine;
    platform::WebViewEvents& m_events;
    platform::TextCodec& m_codec;
    DocumentTable m_documents;
    std::uint64_t m_lastCall = 0;
    std::map<std::uint64_t, PendingCall*> m_calls;
    // Sender slots whose current document has not said hello yet.
    std::set<std::uint64_t> m_greeting;
    // False once the bridge is gone: a caller waiting further up the stack checks it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace bridge
