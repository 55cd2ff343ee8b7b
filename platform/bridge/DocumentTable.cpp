/*
 * Keeps the host's record of a view's live documents, found either by number or by the secret key
 * each bridge sends in its hello. A top-level page is entered at its commit and a frame at its
 * hello. Since the top page's hello and commit may come in either order, whichever is second joins
 * the two. Later lookups turn a key into a document, its channel, whether it can be called, and
 * how a caller is described. Free functions at the end work out origins from addresses.
 */
#include "platform/bridge/DocumentTable.h"

#include <cctype>

#include "platform/bridge/BridgeLimits.h"

namespace bridge {

using Status = platform::ScriptCallResult::Status;

bool IsOpaqueOrigin(const std::string& origin) { return origin.empty() || origin == "null"; }

// Drops the old page with its frames, then numbers the new one. Numbers only count up, so a stale
// id finds nothing rather than a newer document.
platform::DocumentId DocumentTable::TopCommitted() {
    ForgetAll();
    m_top = ++m_last;
    Document& top = m_documents[m_top];
    top.top = true;
    // The hello came first: its parked key, origin and channel survive ForgetAll, move into the
    // new entry and are cleared so that the next commit cannot take them again.
    if (!m_earlyTopKey.empty()) {
        top.key = m_earlyTopKey;
        top.origin = m_earlyTopOrigin;
        top.channel = m_earlyTopChannel;
        m_byKey[top.key] = m_top;
        m_earlyTopKey.clear();
        m_earlyTopOrigin.clear();
        m_earlyTopChannel = 0;
    }
    m_topCommitted = true;
    return m_top;
}

// Returns an id for a new frame only. A top-level hello gives kNoDocument even when accepted,
// because its id comes from TopCommitted; an empty or already registered key is refused.
platform::DocumentId DocumentTable::Hello(const std::string& key, const std::string& origin, bool top,
                                          std::uint64_t channel) {
    if (key.empty() || m_byKey.count(key)) return platform::kNoDocument;
    if (top) {
        Document* current = Find(m_top);
        if (m_topCommitted && current && current->key.empty()) {
            current->key = key;
            current->origin = origin;
            current->channel = channel;
            m_byKey[key] = m_top;
        } else {
            // The engine told of the document before its commit.
            m_earlyTopKey = key;
            m_earlyTopOrigin = origin;
            m_earlyTopChannel = channel;
        }
        return platform::kNoDocument;
    }
    if (m_documents.size() >= kMaxDocuments) return platform::kNoDocument;
    const platform::DocumentId id = ++m_last;
    m_documents[id] = Document{key, origin, false, nullptr, channel};
    m_byKey[key] = id;
    return id;
}

platform::DocumentId DocumentTable::ByKey(const std::string& key) const {
    auto found = m_byKey.find(key);
    return key.empty() || found == m_byKey.end() ? platform::kNoDocument : found->second;
}

std::uint64_t DocumentTable::ChannelOfKey(const std::string& key) const {
    const Document* known = Find(ByKey(key));
    if (known) return known->channel;
    // A parked top document has no id yet, but its channel can already be found by key.
    return !key.empty() && key == m_earlyTopKey ? m_earlyTopChannel : 0;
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
    m_byKey.erase(found->second.key);
    // The top entry stays, so its id still resolves; with its key cleared, Addressable answers
    // NoScript.
    if (found->second.top) {
        found->second.key.clear();
        return;
    }
    m_documents.erase(found);
}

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
    // Calls to frames are posted to their origin, which an opaque one cannot supply; the top
    // document is called directly.
    if (target->key.empty() || (!target->top && IsOpaqueOrigin(target->origin))) return Status::NoScript;
    return Status::Ok;
}

platform::ScriptCaller DocumentTable::CallerOf(platform::DocumentId id, const std::string& url) const {
    const Document* known = Find(id);
    return CallerOfDocument(known != nullptr, url, !known || IsOpaqueOrigin(known->origin));
}

std::string OriginOfAddress(const std::string& url) {
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) return "null";
    std::string scheme = url.substr(0, schemeEnd);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https") return "null";
    const std::size_t start = schemeEnd + 3;
    std::string authority = url.substr(start, url.find_first_of("/?#\\", start) - start);
    const std::size_t at = authority.rfind('@');
    if (at != std::string::npos) authority.erase(0, at + 1);
    for (char& c : authority) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (authority.empty()) return "null";
    const std::string defaultPort = scheme == "http" ? ":80" : ":443";
    const std::size_t portAt = authority.rfind(':');
    // A colon with "]" after it lies inside an IPv6 literal and starts no port.
    if (portAt != std::string::npos && authority.find(']', portAt) == std::string::npos &&
        authority.compare(portAt, std::string::npos, defaultPort) == 0) {
        authority.erase(portAt);
    }
    return scheme + "://" + authority;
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
