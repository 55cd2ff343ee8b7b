#include "platform/bridge/PageBridge.h"

#include <algorithm>

#include "platform/bridge/BridgeLimits.h"

namespace bridge {

using Status = platform::ScriptCallResult::Status;

PageBridge::PageBridge(BridgeEngine& engine, platform::WebViewEvents& events, platform::TextCodec& codec)
    : m_engine(engine), m_events(events), m_codec(codec) {}

// A Call may still be waiting further up the stack. The flag tells it that the bridge is gone, and
// FailCalls writes NoDocument into its record, which it then returns.
PageBridge::~PageBridge() {
    *m_alive = false;
    FailCalls(platform::kNoDocument);
}

void PageBridge::TopCommitted(const std::string& url) {
    // Calls to the old documents end here with NoDocument instead of running into their timeout.
    FailCalls(platform::kNoDocument);
    const platform::DocumentId top = m_documents.TopCommitted();
    m_events.OnNavigateComplete(top, url);
}

void PageBridge::TopFinished(const std::string& url) {
    // A load that never committed (cancelled, failed early) completes nothing.
    if (m_documents.IsTopCommitted()) m_events.OnDocumentComplete(m_documents.Top(), url, true);
}

void PageBridge::EngineGone() {
    FailCalls(platform::kNoDocument);
    m_documents.ForgetAll();
    m_greeting.clear();
}

void PageBridge::ChannelStarted(std::uint64_t channel) { m_greeting.insert(channel); }

void PageBridge::Receive(const std::string& text, const ReplyFunction& reply, const MessageSender* sender) {
    BridgeMessage message;
    if (!ParseBridgeMessage(text, message)) {
        reply({true, "not a message"});
        return;
    }
    if (const char* refused = sender ? RefusedBySender(message, *sender) : nullptr) {
        reply({true, refused, true});
        return;
    }
    if (message.kind == BridgeMessage::Kind::Hello) {
        reply({});
        Hello(message, sender);
        return;
    }
    const platform::DocumentId document = m_documents.ByKey(message.key);
    if (document == platform::kNoDocument) {
        reply({true, "unknown document"});
        return;
    }
    if (message.kind == BridgeMessage::Kind::External) {
        External(document, message, reply, sender);
        return;
    }
    reply({});
    switch (message.kind) {
        case BridgeMessage::Kind::Result:
            Result(document, message);
            break;
        case BridgeMessage::Kind::Load:
            if (document != m_documents.Top()) m_events.OnDocumentComplete(document, message.url, false);
            break;
        case BridgeMessage::Kind::Gone:
            Gone(document);
            break;
        default:
            break;
    }
}

const char* PageBridge::RefusedBySender(const BridgeMessage& message, const MessageSender& sender) const {
    if (message.kind != BridgeMessage::Kind::Hello) {
        const std::uint64_t greeted = m_documents.ChannelOfKey(message.key);
        return greeted == 0 || greeted == sender.channel ? nullptr : "not the sender's document";
    }
    if (message.top != sender.top) return "a hello from another frame";
    if (!m_greeting.count(sender.channel)) return "a document says hello once";
    if (!IsOpaqueOrigin(message.origin) && message.origin != OriginOfAddress(sender.url)) {
        return "an origin that is not the sender's";
    }
    return nullptr;
}

void PageBridge::Hello(const BridgeMessage& message, const MessageSender* sender) {
    const std::uint64_t channel = sender ? sender->channel : 0;
    m_greeting.erase(channel);
    const platform::DocumentId frame = m_documents.Hello(message.key, message.origin, message.top, channel);
    const std::string& url = sender ? sender->url : message.url;
    if (frame != platform::kNoDocument) m_events.OnNavigateComplete(frame, url);
}

void PageBridge::External(platform::DocumentId document, const BridgeMessage& message, const ReplyFunction& reply,
                          const MessageSender* sender) {
    platform::DocHostUiHandler* handler = HandlerOf(document);
    platform::ScriptExternal* external = handler ? handler->GetExternal() : nullptr;
    if (!external) {
        reply({true, "the host offers no external object here"});
        return;
    }
    if (!external->HasName(message.name)) {
        reply({true, "Unknown name."});
        return;
    }
    reply({});
    // The address comes from the engine or the bridge, the origin from the bridge's hello.
    const platform::ScriptCaller caller = m_documents.CallerOf(document, sender ? sender->url : message.url);
    external->Invoke(caller, message.name, message.arguments);  // may end the view: nothing follows
}

void PageBridge::Result(platform::DocumentId document, const BridgeMessage& message) {
    auto it = m_calls.find(message.id);
    // An outcome counts only from the document that was called: if call 5 went to document 3, a
    // result numbered 5 from document 4 is ignored.
    if (it == m_calls.end() || it->second->document != document) return;
    Finish(message.id, message.outcome);
}

void PageBridge::Gone(platform::DocumentId document) {
    // The top document keeps its record until the next commit, so its calls are not failed here;
    // TopAnswered, that commit or the timeout ends them.
    if (document != m_documents.Top()) FailCalls(document);
    m_documents.Gone(document);
}

// Being addressed is not yet an answer: the call goes on waiting for the frame's result message.
// With no window addressed none can come, so it ends at once.
void PageBridge::Routed(std::uint64_t id, bool addressed) {
    if (!addressed) Finish(id, platform::ScriptCallResult{});
}

void PageBridge::TopAnswered(std::uint64_t id, const std::string* answer) {
    Finish(id, answer ? ParseCallOutcome(*answer) : platform::ScriptCallResult{});
}

// Keeps a bare pointer, so the handler must outlive the document's record. The record made by a
// new commit starts without one.
bool PageBridge::InstallUiHandler(platform::DocumentId document, platform::DocHostUiHandler& handler) {
    DocumentTable::Document* known = m_documents.Find(document);
    if (!known) return false;
    known->handler = &handler;
    return true;
}

platform::DocHostUiHandler* PageBridge::HandlerOf(platform::DocumentId document) const {
    const DocumentTable::Document* known = m_documents.Find(document);
    return known ? known->handler : nullptr;
}

bool PageBridge::HasScript(platform::DocumentId document) const {
    const DocumentTable::Document* known = m_documents.Find(document);
    return known && !known->key.empty();
}

// Names keep the order in which they are first met, those of the default handler in front.
std::vector<std::u16string> PageBridge::OfferedNames(platform::DocHostUiHandler* defaultHandler) const {
    std::vector<std::u16string> names;
    const auto offer = [&names](platform::DocHostUiHandler* handler) {
        platform::ScriptExternal* external = handler ? handler->GetExternal() : nullptr;
        if (!external) return;
        for (std::u16string& name : external->Names()) {
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
        }
    };
    offer(defaultHandler);
    for (platform::DocHostUiHandler* handler : m_documents.Handlers()) offer(handler);
    return names;
}

// Calls can nest, since the wait dispatches events: each has its own number and record, so answers
// may come in any order, yet an outer Call returns only after the inner ones.
platform::ScriptCallResult PageBridge::Call(platform::DocumentId document, const std::string& name,
                                            const std::vector<std::string>& arguments) {
    PendingCall pending;
    pending.result.status = m_documents.Addressable(document);
    if (pending.result.status != Status::Ok) return pending.result;

    const std::uint64_t id = ++m_lastCall;
    pending.document = document;
    // Entered before sending, so that an answer the engine reports from within Send already finds
    // its record.
    m_calls[id] = &pending;
    Send(id, document, name, arguments);

    // A copy of the pointer keeps the flag readable after the bridge is destroyed; for the same
    // reason the condition below captures locals and not this.
    const std::shared_ptr<bool> alive = m_alive;
    const bool answered = m_engine.WaitUntil([&pending, &alive] { return pending.done || !*alive; }, kCallTimeoutMs);
    if (!*alive) return pending.result;  // the view went meanwhile
    // Finish and FailCalls have removed the entry already; after a timeout it is still there and
    // would point at a dead stack frame. A late answer then finds no entry and is dropped.
    m_calls.erase(id);
    if (!answered || !pending.done) pending.result.status = Status::Failed;
    return pending.result;
}

// Ok means the call was handed over, not that the function exists or ran.
platform::ScriptCallResult PageBridge::Post(platform::DocumentId document, const std::string& name,
                                            const std::vector<std::string>& arguments) {
    platform::ScriptCallResult posted;
    posted.status = m_documents.Addressable(document);
    // Its number is never waited for, so its outcome finds no taker and goes.
    if (posted.status == Status::Ok) Send(++m_lastCall, document, name, arguments);
    return posted;
}

void PageBridge::Send(std::uint64_t id, platform::DocumentId document, const std::string& name,
                      const std::vector<std::string>& arguments) {
    // Find is not checked for null: callers must have had Ok from Addressable just before, which
    // also ensures a key.
    const DocumentTable::Document& target = *m_documents.Find(document);
    std::vector<std::string> utf8;
    utf8.reserve(arguments.size());
    for (const std::string& argument : arguments) utf8.push_back(m_codec.AnsiToUtf8(argument));
    const std::string call = OutgoingCallText(target.key, target.origin, id, m_codec.AnsiToUtf8(name), utf8);
    if (target.top) m_engine.SendToTop(id, call);
    else m_engine.SendToFrame(id, call);
}

// Removing the entry with the first outcome makes a second one for the same number do nothing.
void PageBridge::Finish(std::uint64_t id, const platform::ScriptCallResult& result) {
    auto it = m_calls.find(id);
    if (it == m_calls.end()) return;
    it->second->result = result;
    it->second->done = true;
    m_calls.erase(it);
}

void PageBridge::FailCalls(platform::DocumentId document) {
    for (auto it = m_calls.begin(); it != m_calls.end();) {
        if (document != platform::kNoDocument && it->second->document != document) {
            ++it;
            continue;
        }
        it->second->result.status = Status::NoDocument;
        it->second->done = true;
        // Drops just the pointer; the record belongs to the waiting Call, which sees done at its
        // next check. erase returns the following entry, which keeps the loop valid.
        it = m_calls.erase(it);
    }
}

}  // namespace bridge
