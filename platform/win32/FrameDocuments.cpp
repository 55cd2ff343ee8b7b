#include "platform/win32/FrameDocuments.h"

#include <mshtml.h>

#include <string>

#include "platform/bridge/DocumentTable.h"
#include "platform/win32/WideText.h"

namespace platform::win32 {

namespace {

// A frame's document has an origin of its own unless its frame element's
// sandbox attribute leaves out "allow-same-origin" (tokens are ASCII
// case-insensitive, split by white space).
bool SandboxKeepsOrigin(const wchar_t* tokens, UINT length) {
    static const std::wstring kKeep = L"allow-same-origin";
    const auto isSpace = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\f' || c == L'\r'; };
    const auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
    std::wstring token;
    for (UINT n = 0; n <= length; ++n) {
        if (n < length && !isSpace(tokens[n])) {
            token += lower(tokens[n]);
            continue;
        }
        if (token == kKeep) return true;
        token.clear();
    }
    return false;
}

}  // namespace

ComPtr<IUnknown> IdentityOf(IUnknown* object) {
    ComPtr<IUnknown> identity;
    if (object) object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(identity.Out()));
    return identity;
}

ComPtr<IUnknown> FrameDocuments::CurrentDocumentOf(IUnknown* frame) {
    ComPtr<IWebBrowser2> browser;
    if (!frame || FAILED(frame->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(browser.Out())))) {
        return ComPtr<IUnknown>();
    }
    ComPtr<IDispatch> document;
    if (FAILED(browser->get_Document(document.Out())) || !document) return ComPtr<IUnknown>();
    return IdentityOf(document.Get());
}

platform::DocumentId FrameDocuments::IdForFrame(IDispatch* frameDispatch, bool create) {
    ComPtr<IUnknown> frame = IdentityOf(frameDispatch);
    ComPtr<IUnknown> document = CurrentDocumentOf(frame.Get());
    if (!frame || !document) return platform::kNoDocument;
    for (auto it = m_documents.begin(); it != m_documents.end(); ++it) {
        if (it->second.frame.Get() != frame.Get()) continue;
        if (it->second.document.Get() == document.Get()) return it->first;
        if (!create) return platform::kNoDocument;
        m_documents.erase(it);  // the frame shows another document now
        break;
    }
    if (!create) return platform::kNoDocument;
    m_documents[++m_last] = Document{frame, document};
    return m_last;
}

void FrameDocuments::NewPage() {
    for (auto it = m_documents.begin(); it != m_documents.end();) {
        it = it->second.frame.Get() == m_page.Get() ? std::next(it) : m_documents.erase(it);
    }
}

ComPtr<IUnknown> FrameDocuments::LiveDocument(platform::DocumentId id) {
    auto found = m_documents.find(id);
    if (found == m_documents.end()) return ComPtr<IUnknown>();
    ComPtr<IUnknown> current = CurrentDocumentOf(found->second.frame.Get());
    if (current.Get() != found->second.document.Get()) return ComPtr<IUnknown>();
    return current;
}

// The element of document that holds frame (an iframe or frame element whose
// WebBrowser is frame): its sandbox attribute in sandbox (VT_NULL when it has
// none). False when document holds no such element.
bool FrameDocuments::FrameElementIn(IUnknown* document, IUnknown* frame, VARIANT& sandbox) {
    ComPtr<IHTMLDocument3> html;
    if (FAILED(document->QueryInterface(IID_IHTMLDocument3, reinterpret_cast<void**>(html.Out())))) return false;
    if (!html) return false;
    for (const wchar_t* tag : {L"iframe", L"frame"}) {
        BSTR name = ::SysAllocString(tag);
        ComPtr<IHTMLElementCollection> elements;
        const HRESULT listed = html->getElementsByTagName(name, elements.Out());
        ::SysFreeString(name);
        long count = 0;
        if (FAILED(listed) || !elements || FAILED(elements->get_length(&count))) continue;
        for (long n = 0; n < count; ++n) {
            VARIANT index;
            ::VariantInit(&index);
            V_VT(&index) = VT_I4;
            V_I4(&index) = n;
            ComPtr<IDispatch> item;
            if (FAILED(elements->item(index, index, item.Out())) || !item) continue;
            ComPtr<IWebBrowser2> shown = item.As<IWebBrowser2>(IID_IWebBrowser2);
            if (!shown || IdentityOf(shown.Get()).Get() != frame) continue;
            ComPtr<IHTMLElement> element = item.As<IHTMLElement>(IID_IHTMLElement);
            BSTR attribute = ::SysAllocString(L"sandbox");
            const HRESULT read = element ? element->getAttribute(attribute, 0, &sandbox) : E_NOINTERFACE;
            ::SysFreeString(attribute);
            // An element whose attributes cannot be read is taken as sandboxed.
            if (FAILED(read)) {
                ::VariantClear(&sandbox);
                V_VT(&sandbox) = VT_BSTR;
                V_BSTR(&sandbox) = ::SysAllocString(L"");
            }
            return true;
        }
    }
    return false;
}

// A sandboxed frame without "allow-same-origin", or any frame inside one, has
// no origin of its own: its address says nothing of who it is. A frame whose
// element is in no document shown here cannot be told apart from one: the
// same.
bool FrameDocuments::IsOpaqueFrame(IUnknown* frame, int depth) {
    if (!frame) return true;
    if (m_page && frame == m_page.Get()) return false;  // the page itself
    if (depth > kMaxFrameDepth) return true;
    for (const auto& entry : m_documents) {
        if (entry.second.frame.Get() == frame) continue;
        ComPtr<IUnknown> parent = LiveDocument(entry.first);
        VARIANT sandbox;
        ::VariantInit(&sandbox);
        if (!parent || !FrameElementIn(parent.Get(), frame, sandbox)) continue;
        const bool sandboxed =
            V_VT(&sandbox) == VT_BSTR && !SandboxKeepsOrigin(V_BSTR(&sandbox), ::SysStringLen(V_BSTR(&sandbox)));
        ::VariantClear(&sandbox);
        return sandboxed || IsOpaqueFrame(entry.second.frame.Get(), depth + 1);
    }
    return true;
}

platform::ScriptCaller FrameDocuments::CallerOf(platform::DocumentId id) {
    ComPtr<IUnknown> document = LiveDocument(id);
    ComPtr<IHTMLDocument2> html = document.As<IHTMLDocument2>(IID_IHTMLDocument2);
    std::string address;
    BSTR url = nullptr;
    if (html && SUCCEEDED(html->get_URL(&url)) && url) {
        address = WideToUtf8(std::wstring(url, ::SysStringLen(url)));
        ::SysFreeString(url);
    }
    auto known = m_documents.find(id);
    const bool opaque = known == m_documents.end() || IsOpaqueFrame(known->second.frame.Get(), 0);
    return bridge::CallerOfDocument(static_cast<bool>(html), address, opaque);
}

}  // namespace platform::win32
