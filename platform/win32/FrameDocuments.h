#pragma once

#include "platform/win32/ComObject.h"

#include <exdisp.h>
#include <oaidl.h>

#include <map>

#include "platform/ScriptValue.h"
#include "platform/WebView.h"
#include "platform/win32/HandleOwner.h"

namespace platform::win32 {

// The object's identity: the one IUnknown COM gives for it, whichever of its
// interfaces is asked.
ComPtr<IUnknown> IdentityOf(IUnknown* object);

// The documents of the control's page and its frames, by the ids handed to the
// behaviour. A frame is known by its WebBrowser object, a document by the
// document object its frame showed: an id stays valid until its frame shows
// another document, and is never used again.
class FrameDocuments {
public:
    // The page's own frame: the control.
    void SetPage(IUnknown* browser) { m_page = IdentityOf(browser); }
    bool IsPage(IUnknown* frame) const { return m_page && IdentityOf(frame).Get() == m_page.Get(); }
    // The id of the document the frame shows now; create: a new one if the
    // frame shows a document not known yet, else kNoDocument for it.
    platform::DocumentId IdForFrame(IDispatch* frame, bool create);
    // A new page: the documents of its old frames are gone with it.
    void NewPage();
    void Clear() { m_documents.clear(); }
    // The document behind an id, when its frame still shows it.
    ComPtr<IUnknown> LiveDocument(platform::DocumentId id);
    // Who calls window.external from the document: its address, or nobody once
    // the document is no longer shown.
    platform::ScriptCaller CallerOf(platform::DocumentId id);

private:
    struct Document {
        ComPtr<IUnknown> frame;     // the IWebBrowser2 of the page or frame, as IUnknown
        ComPtr<IUnknown> document;  // the document it showed, as IUnknown
    };
    static constexpr int kMaxFrameDepth = 16;

    static ComPtr<IUnknown> CurrentDocumentOf(IUnknown* frame);
    bool IsOpaqueFrame(IUnknown* frame, int depth);
    static bool FrameElementIn(IUnknown* document, IUnknown* frame, VARIANT& sandbox);

    ComPtr<IUnknown> m_page;
    std::map<platform::DocumentId, Document> m_documents;
    platform::DocumentId m_last = platform::kNoDocument;
};

}  // namespace platform::win32
