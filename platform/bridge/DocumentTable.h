#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/ScriptValue.h"
#include "platform/WebView.h"

namespace bridge {

// The documents of one web view the host knows, by the secret key each
// document's bridge announced itself with: the top page (known from the
// engine's commit) and its frames (known from their bridge's hello). An id is
// never used again; a frame can only act as itself.
class DocumentTable {
public:
    struct Document {
        std::string key;     // empty until the document's bridge said hello
        std::string origin;  // as its bridge saw it
        bool top = false;
        platform::DocHostUiHandler* handler = nullptr;
        // The engine's slot (page or frame) the bridge greeted from; 0 where
        // the engine does not tell.
        std::uint64_t channel = 0;
    };

    // The top page committed a new document: every earlier one is gone. A
    // hello of the top document that came before the commit is taken now.
    platform::DocumentId TopCommitted();
    // A load of the top page started: a top hello now belongs to its document.
    void TopStarted() { m_topCommitted = false; }
    bool IsTopCommitted() const { return m_topCommitted; }
    platform::DocumentId Top() const { return m_top; }

    // A document's bridge said hello: the id of the new frame document, or
    // kNoDocument (the top one, a key already known, or the table full).
    platform::DocumentId Hello(const std::string& key, const std::string& origin, bool top,
                               std::uint64_t channel = 0);
    // The channel a key greeted from (0: none told, or no such key).
    std::uint64_t ChannelOfKey(const std::string& key) const;
    // The document of a key, kNoDocument for none.
    platform::DocumentId ByKey(const std::string& key) const;
    const Document* Find(platform::DocumentId id) const;
    Document* Find(platform::DocumentId id);

    // A frame's document went; the top one stays the top until the next
    // commit, without script.
    void Gone(platform::DocumentId id);
    void ForgetAll();
    // The handlers installed on the documents, in the order of the documents.
    std::vector<platform::DocHostUiHandler*> Handlers() const;
    std::size_t Size() const { return m_documents.size(); }

    // Ok, or why the document cannot be called: a frame of an opaque origin
    // cannot be addressed without telling its key to all.
    platform::ScriptCallResult::Status Addressable(platform::DocumentId id) const;
    // Who calls window.external from the document, at address url. A document
    // no longer known cannot be told (the call is refused).
    platform::ScriptCaller CallerOf(platform::DocumentId id, const std::string& url) const;

private:
    platform::DocumentId m_last = platform::kNoDocument;
    platform::DocumentId m_top = platform::kNoDocument;
    bool m_topCommitted = false;
    std::map<platform::DocumentId, Document> m_documents;
    std::map<std::string, platform::DocumentId> m_byKey;
    // A top document's hello that came before its commit.
    std::string m_earlyTopKey;
    std::string m_earlyTopOrigin;
    std::uint64_t m_earlyTopChannel = 0;
};

// Whether a document's origin says nothing of who it is (sandboxed, data: ...).
bool IsOpaqueOrigin(const std::string& origin);

// The origin of an address as a document there has it: "scheme://host[:port]"
// for http and https (default ports left out), "null" for anything else.
std::string OriginOfAddress(const std::string& url);

// Who calls window.external from a document at url: a document no longer
// shown is nobody the host can name (its calls are refused), whatever engine
// tells.
platform::ScriptCaller CallerOfDocument(bool shown, const std::string& url, bool opaqueOrigin);

}  // namespace bridge
