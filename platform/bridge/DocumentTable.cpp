/*
 * Keeps one view's documents in two maps that must agree: the records by id, and the index from
 * key to id. The top document's record is made by the commit and gets its key from the hello,
 * whichever comes first, while a frame's record is made by its hello. Ids come from a counter that
 * only grows.
 */
#include "platform/bridge/DocumentTable.h"

#include "platform/bridge/BridgeLimits.h"

namespace bridge {

using Status = platform::ScriptCallResult::Status;

// "null" is how browsers write an opaque origin as text.
bool IsOpaqueOrigin(const std::string& origin) { return origin.empty() || origin == "null"; }

platform::DocumentId DocumentTable::TopCommitted() {
    ForgetAll();
    m_top = ++m_last;
    Document& top = m_documents[m_top];
    top.top = true;
    // Takes over the hello that Hello() set aside, then clears it, so that the next commit does
    // not inherit this document's key.
    if (!m_earlyTopKey.empty()) {
        top.key = m_earlyTopKey;
        top.origin = m_earlyTopOrigin;
        m_byKey[top.key] = m_top;
        m_earlyTopKey.clear();
        m_earlyTopOrigin.clear();
    }
    m_topCommitted = true;
    return m_top;
}

// Returns kNoDocument for a top hello even when it is accepted, so a caller sees an id for new
// frames only.
platform::DocumentId DocumentTable::Hello(const std::string& key, const std::string& origin, bool top) {
    if (key.empty() || m_byKey.count(key)) return platform::kNoDocument;
    if (top) {
        Document* current = Find(m_top);
        // A top hello is set aside while a load is under way, or when the current top document
        // already has a key: it then belongs to the next commit.
        if (m_topCommitted && current && current->key.empty()) {
            current->key = key;
            current->origin = origin;
            m_byKey[key] = m_top;
        } else {
            // The engine told of the document before its commit.
            m_earlyTopKey = key;
            m_earlyTopOrigin = origin;
        }
        return platform::kNoDocument;
    }
    if (m_documents.size() >= kMaxDocuments) return platform::kNoDocument;
    const platform::DocumentId id = ++m_last;
    m_documents[id] = Document{key, origin, false, nullptr};
    m_byKey[key] = id;
    return id;
}

platform::DocumentId DocumentTable::ByKey(const std::string& key) const {
    auto found = m_byKey.find(key);
    return key.empty() || found == m_byKey.end() ? platform::kNoDocument : found->second;
}

const DocumentTable::Document* DocumentTable::Find(platform::DocumentId id) const {
    auto found = m_documents.find(id);
    return found == m_documents.end() ? nullptr : &found->second;
}

DocumentTable::Document* DocumentTable::Find(platform::DocumentId id) {
    auto found = m_documents.find(id);
    return found == m_documents.end() ? nullptr : &found->second;
}

void DocumentTable::Gone(platform::DocumentId id) {
    auto found = m_documents.find(id);
    if (found == m_documents.end()) return;
    // The index entry goes first, since the key is read from the record that is cleared or erased
    // below.
    m_byKey.erase(found->second.key);
    if (found->second.top) {
        found->second.key.clear();
        return;
    }
    m_documents.erase(found);
}

// Leaves the early hello in place, which TopCommitted relies on, and the top id too, so Top() can
// name a document that Find no longer knows.
void DocumentTable::ForgetAll() {
    m_documents.clear();
    m_byKey.clear();
}

std::vector<platform::DocHostUiHandler*> DocumentTable::Handlers() const {
    std::vector<platform::DocHostUiHandler*> handlers;
    for (const auto& entry : m_documents) {
        if (entry.second.handler) handlers.push_back(entry.second.handler);
    }
    return handlers;
}

Status DocumentTable::Addressable(platform::DocumentId id) const {
    const Document* target = Find(id);
    if (!target) return Status::NoDocument;
    // A frame of origin "null" gives NoScript; a top document of the same origin gives Ok, since
    // its calls need no posting by origin.
    if (target->key.empty() || (!target->top && IsOpaqueOrigin(target->origin))) return Status::NoScript;
    return Status::Ok;
}

platform::ScriptCaller DocumentTable::CallerOf(platform::DocumentId id, const std::string& url) const {
    const Document* known = Find(id);
    return CallerOfDocument(known != nullptr, url, !known || IsOpaqueOrigin(known->origin));
}

platform::ScriptCaller CallerOfDocument(bool shown, const std::string& url, bool opaqueOrigin) {
    platform::ScriptCaller caller;
    if (!shown) return caller;
    caller.identified = true;
    caller.url = url;
    caller.opaqueOrigin = opaqueOrigin;
    return caller;
}

}  // namespace bridge
