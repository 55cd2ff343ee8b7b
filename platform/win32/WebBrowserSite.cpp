#include "platform/win32/WebBrowserSite.h"

#include <exdispid.h>
#include <mshtml.h>
#include <urlmon.h>

#include <algorithm>

#include "bridge/DocumentTable.h"
#include "platform/win32/DocHostUiAdapter.h"
#include "platform/win32/ScriptExternalDispatch.h"
#include "platform/win32/WideText.h"

namespace platform::win32 {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
// The frame the control sees around itself: only its active object matters
// (its accelerators); menus, tool space and status text are not offered.
class InPlaceFrame : public IOleInPlaceFrame {
public:
    InPlaceFrame(WebBrowserSite* site, HWND host) : m_site(site), m_host(host) {}
    void Detach() { m_site = nullptr; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleWindow) ||
            IsEqualIID(iid, IID_IOleInPlaceUIWindow) || IsEqualIID(iid, IID_IOleInPlaceFrame)) {
            *object = static_cast<IOleInPlaceFrame*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return m_refs.Add(); }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG remaining = 0;
        if (m_refs.Drop(remaining)) delete this;
        return remaining;
    }
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
        if (!window) return E_POINTER;
        *window = ::GetAncestor(m_host, GA_ROOT);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR) override {
        if (m_site) m_site->SetActiveObject(object);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

private:
    virtual ~InPlaceFrame() = default;
    ComRefCount m_refs;
    WebBrowserSite* m_site;
    HWND m_host;
};
#pragma GCC diagnostic pop

namespace {

ComPtr<IUnknown> IdentityOf(IUnknown* object) {
    ComPtr<IUnknown> identity;
    if (object) object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(identity.Out()));
    return identity;
}

// An event argument that names the page or a frame.
IDispatch* DispatchArgument(const VARIANT& value) {
    const VARIANT* v = &value;
    if (V_VT(v) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(v)) v = V_VARIANTREF(v);
    if (V_VT(v) == VT_DISPATCH) return V_DISPATCH(v);
    if (V_VT(v) == (VT_BYREF | VT_DISPATCH) && V_DISPATCHREF(v)) return *V_DISPATCHREF(v);
    return nullptr;
}

// Event addresses reach the behaviour in UTF-8, as from every backend.
std::string UrlArgument(const VARIANT& value) {
    const VARIANT* v = &value;
    if (V_VT(v) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(v)) v = V_VARIANTREF(v);
    if (V_VT(v) != VT_BSTR || !V_BSTR(v)) return std::string();
    return WideToUtf8(std::wstring(V_BSTR(v), ::SysStringLen(V_BSTR(v))));
}

std::string SystemMessage(HRESULT result) {
    char* text = nullptr;
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(result), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length && text ? std::string(text, length) : std::string();
    if (text) ::LocalFree(text);
    return message;
}

// Owns the BSTR arguments of one script call.
class BstrArguments {
public:
    explicit BstrArguments(const std::vector<std::string>& arguments) {
        // DISPPARAMS takes the arguments last first.
        for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) {
            VARIANT value;
            ::VariantInit(&value);
            V_VT(&value) = VT_BSTR;
            const std::wstring wide = AnsiToWide(*it);
            V_BSTR(&value) = ::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
            m_values.push_back(value);
        }
    }
    ~BstrArguments() {
        for (VARIANT& value : m_values) ::VariantClear(&value);
    }
    BstrArguments(const BstrArguments&) = delete;
    BstrArguments& operator=(const BstrArguments&) = delete;
    DISPPARAMS Params() {
        DISPPARAMS params{};
        params.rgvarg = m_values.empty() ? nullptr : m_values.data();
        params.cArgs = static_cast<UINT>(m_values.size());
        return params;
    }

private:
    std::vector<VARIANT> m_values;
};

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

WebBrowserSite::WebBrowserSite(HWND host, platform::WebViewEvents& events)
    : m_host(host), m_events(&events), m_frame(new InPlaceFrame(this, host)) {}

WebBrowserSite::~WebBrowserSite() {
    Close();
    m_frame->Release();
}

HRESULT WebBrowserSite::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite)) {
        *object = static_cast<IOleClientSite*>(this);
    } else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceSite)) {
        *object = static_cast<IOleInPlaceSite*>(this);
    } else if (IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, DIID_DWebBrowserEvents2)) {
        *object = static_cast<IDispatch*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG WebBrowserSite::Release() {
    ULONG remaining = 0;
    if (m_refs.Drop(remaining)) delete this;
    return remaining;
}

bool WebBrowserSite::Open() {
    if (FAILED(::CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                  reinterpret_cast<void**>(m_object.Out())))) {
        return false;
    }
    m_object->SetClientSite(this);
    if (auto init = m_object.As<IPersistStreamInit>(IID_IPersistStreamInit)) init->InitNew();
    RECT area{};
    ::GetClientRect(m_host, &area);
    if (FAILED(m_object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, this, 0, m_host, &area))) {
        Close();
        return false;
    }
    m_browser = m_object.As<IWebBrowser2>(IID_IWebBrowser2);
    if (!m_browser) {
        Close();
        return false;
    }
    if (auto container = m_browser.As<IConnectionPointContainer>(IID_IConnectionPointContainer)) {
        ComPtr<IConnectionPoint> point;
        if (SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, point.Out()))) {
            point->Advise(static_cast<IDispatch*>(this), &m_cookie);
        }
    }
    return true;
}

void WebBrowserSite::Close() {
    m_events = nullptr;
    for (auto& entry : m_handlers) {
        entry.second->Detach();
        entry.second->Release();
    }
    m_handlers.clear();
    m_documents.clear();
    if (m_browser && m_cookie) {
        if (auto container = m_browser.As<IConnectionPointContainer>(IID_IConnectionPointContainer)) {
            ComPtr<IConnectionPoint> point;
            if (SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, point.Out()))) {
                point->Unadvise(m_cookie);
            }
        }
    }
    m_cookie = 0;
    m_activeObject.Reset();
    m_browser.Reset();
    if (m_object) {
        if (auto inPlace = m_object.As<IOleInPlaceObject>(IID_IOleInPlaceObject)) inPlace->InPlaceDeactivate();
        m_object->Close(OLECLOSE_NOSAVE);
        m_object->SetClientSite(nullptr);
        m_object.Reset();
    }
    if (m_frame) m_frame->Detach();
}

void WebBrowserSite::Resize(int width, int height) {
    auto inPlace = m_object.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
    if (!inPlace) return;
    const RECT area{0, 0, std::max(width, 0), std::max(height, 0)};
    inPlace->SetObjectRects(&area, &area);
}

bool WebBrowserSite::TranslateKey(MSG& message) {
    // The control names its active object only at its first UI activation (a
    // click into the page); until then its own one takes the page's keys.
    ComPtr<IOleInPlaceActiveObject> active = m_activeObject;
    if (!active && m_object) active = m_object.As<IOleInPlaceActiveObject>(IID_IOleInPlaceActiveObject);
    return active && active->TranslateAccelerator(&message) == S_OK;
}

void WebBrowserSite::Focus() {
    if (!m_object) return;
    RECT area{};
    ::GetClientRect(m_host, &area);
    m_object->DoVerb(OLEIVERB_UIACTIVATE, nullptr, this, 0, m_host, &area);
    const HWND focus = ::GetFocus();
    if (focus && focus != m_host && ::IsChild(m_host, focus)) return;
    // A control that took no focus on activation gets it on its own window.
    HWND window = nullptr;
    auto inPlace = m_object.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
    if (inPlace && SUCCEEDED(inPlace->GetWindow(&window)) && window && window != m_host) ::SetFocus(window);
}

void WebBrowserSite::SetActiveObject(IOleInPlaceActiveObject* object) {
    m_activeObject.Reset();
    if (object) {
        object->AddRef();
        m_activeObject = ComPtr<IOleInPlaceActiveObject>::Attach(object);
    }
}

HRESULT WebBrowserSite::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
}

HRESULT WebBrowserSite::GetContainer(IOleContainer** container) {
    if (container) *container = nullptr;
    return E_NOINTERFACE;
}

HRESULT WebBrowserSite::GetWindow(HWND* window) {
    if (!window) return E_POINTER;
    *window = m_host;
    return S_OK;
}

HRESULT WebBrowserSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                         LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
    if (frame) {
        m_frame->AddRef();
        *frame = m_frame;
    }
    if (document) *document = nullptr;
    RECT area{};
    ::GetClientRect(m_host, &area);
    if (position) *position = area;
    if (clip) *clip = area;
    if (info) {
        info->fMDIApp = FALSE;
        info->hwndFrame = ::GetAncestor(m_host, GA_ROOT);
        info->haccel = nullptr;
        info->cAccelEntries = 0;
    }
    return S_OK;
}

HRESULT WebBrowserSite::OnPosRectChange(LPCRECT rect) {
    if (!rect) return E_POINTER;
    if (auto inPlace = m_object.As<IOleInPlaceObject>(IID_IOleInPlaceObject)) inPlace->SetObjectRects(rect, rect);
    return S_OK;
}

HRESULT WebBrowserSite::GetTypeInfoCount(UINT* count) {
    if (count) *count = 0;
    return S_OK;
}

HRESULT WebBrowserSite::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

HRESULT WebBrowserSite::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                               UINT*) {
    if (result) ::VariantInit(result);
    if (id != DISPID_BEFORENAVIGATE2 && id != DISPID_NAVIGATECOMPLETE2 && id != DISPID_DOCUMENTCOMPLETE &&
        id != DISPID_NAVIGATEERROR) {
        return DISP_E_MEMBERNOTFOUND;  // other events, and ambient properties we do not set
    }
    if (!params || !params->rgvarg) return E_INVALIDARG;
    // A handler may close the view; the site lives until this call is over.
    ComPtr<IDispatch> self = ComPtr<IDispatch>::Attach(this);
    AddRef();
    if (id == DISPID_BEFORENAVIGATE2) {
        OnBeforeNavigate(*params);
    } else if (id == DISPID_NAVIGATEERROR) {
        OnNavigateError(*params);
    } else {
        OnFrameEvent(id, *params);
    }
    return S_OK;
}

// BeforeNavigate2(pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel).
void WebBrowserSite::OnBeforeNavigate(DISPPARAMS& params) {
    if (!m_events || params.cArgs < 7) return;
    VARIANT& cancelArgument = params.rgvarg[0];
    if (V_VT(&cancelArgument) != (VT_BYREF | VT_BOOL) || !V_BOOLREF(&cancelArgument)) return;
    const platform::DocumentId document = IdForFrame(DispatchArgument(params.rgvarg[6]), false);
    bool cancel = *V_BOOLREF(&cancelArgument) != VARIANT_FALSE;
    m_events->OnBeforeNavigate(document, UrlArgument(params.rgvarg[5]), cancel);
    *V_BOOLREF(&cancelArgument) = cancel ? VARIANT_TRUE : VARIANT_FALSE;
}

// NavigateComplete2(pDisp, URL) and DocumentComplete(pDisp, URL).
void WebBrowserSite::OnFrameEvent(DISPID id, DISPPARAMS& params) {
    if (!m_events || params.cArgs < 2) return;
    IDispatch* frame = DispatchArgument(params.rgvarg[1]);
    if (!frame) return;
    const bool topLevel = IsTopLevel(frame);
    const std::string url = UrlArgument(params.rgvarg[0]);
    if (id == DISPID_NAVIGATECOMPLETE2) {
        // A new page: the documents of its old frames are gone with it.
        if (topLevel) {
            ComPtr<IUnknown> top = IdentityOf(frame);
            for (auto it = m_documents.begin(); it != m_documents.end();) {
                it = it->second.frame.Get() == top.Get() ? std::next(it) : m_documents.erase(it);
            }
        }
        const platform::DocumentId document = IdForFrame(frame, true);
        m_events->OnNavigateComplete(document, url);
        return;
    }
    if (topLevel && !m_pendingHtml.empty() && url == "about:blank") WritePendingHtml();
    const platform::DocumentId document = IdForFrame(frame, true);
    m_events->OnDocumentComplete(document, url, topLevel);
}

// NavigateError(pDisp, URL, TargetFrameName, StatusCode, Cancel): the top
// page's failures are told, and the control's own error page is cancelled.
void WebBrowserSite::OnNavigateError(DISPPARAMS& params) {
    if (!m_events || params.cArgs < 5) return;
    IDispatch* frame = DispatchArgument(params.rgvarg[4]);
    if (!frame || !IsTopLevel(frame)) return;
    const VARIANT* status = &params.rgvarg[1];
    if (V_VT(status) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(status)) status = V_VARIANTREF(status);
    if (V_VT(status) != VT_I4) return;
    platform::NavigateFailure failure;
    if (!FailureOf(V_I4(status), failure)) return;
    VARIANT& cancelArgument = params.rgvarg[0];
    if (V_VT(&cancelArgument) == (VT_BYREF | VT_BOOL) && V_BOOLREF(&cancelArgument)) {
        *V_BOOLREF(&cancelArgument) = VARIANT_TRUE;
    }
    m_events->OnNavigateError(IdForFrame(m_browser.Get(), false), UrlArgument(params.rgvarg[3]), failure);
}

bool WebBrowserSite::FailureOf(long status, platform::NavigateFailure& failure) {
    using Kind = platform::NavigateFailure::Kind;
    failure = platform::NavigateFailure{};
    if (status >= 0) {
        if (status < 500 || status > 599) return false;
        failure.kind = Kind::ServerError;
        failure.httpStatus = static_cast<int>(status);
        return true;
    }
    switch (static_cast<HRESULT>(status)) {
        case INET_E_CANNOT_CONNECT:
        case INET_E_NO_SESSION:
            failure.kind = Kind::NoConnection;
            break;
        case INET_E_RESOURCE_NOT_FOUND:
            failure.kind = Kind::NameNotFound;
            break;
        case INET_E_CONNECTION_TIMEOUT:
            failure.kind = Kind::TimedOut;
            break;
        default:
            break;
    }
    return true;
}

void WebBrowserSite::LoadHtml(const std::string& html) {
    if (!m_browser) return;
    m_pendingHtml = html.empty() ? std::string(" ") : html;
    BSTR address = ::SysAllocString(L"about:blank");
    VARIANT absent;
    ::VariantInit(&absent);
    m_browser->Navigate(address, &absent, &absent, &absent, &absent);
    ::SysFreeString(address);
}

void WebBrowserSite::WritePendingHtml() {
    const std::wstring wide = Utf8ToWide(m_pendingHtml);
    m_pendingHtml.clear();
    ComPtr<IDispatch> dispatch;
    if (!m_browser || FAILED(m_browser->get_Document(dispatch.Out())) || !dispatch) return;
    ComPtr<IHTMLDocument2> document = dispatch.As<IHTMLDocument2>(IID_IHTMLDocument2);
    if (!document) return;
    SAFEARRAY* lines = ::SafeArrayCreateVector(VT_VARIANT, 0, 1);
    if (!lines) return;
    VARIANT* line = nullptr;
    if (SUCCEEDED(::SafeArrayAccessData(lines, reinterpret_cast<void**>(&line)))) {
        V_VT(line) = VT_BSTR;
        V_BSTR(line) = ::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
        ::SafeArrayUnaccessData(lines);
        document->write(lines);
        document->close();
    }
    ::SafeArrayDestroy(lines);  // frees the BSTR with it
}

bool WebBrowserSite::IsTopLevel(IDispatch* frame) {
    return m_browser && IdentityOf(frame).Get() == IdentityOf(m_browser.Get()).Get();
}

ComPtr<IUnknown> WebBrowserSite::CurrentDocumentOf(IUnknown* frame) {
    ComPtr<IWebBrowser2> browser;
    if (!frame || FAILED(frame->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(browser.Out())))) {
        return ComPtr<IUnknown>();
    }
    ComPtr<IDispatch> document;
    if (FAILED(browser->get_Document(document.Out())) || !document) return ComPtr<IUnknown>();
    return IdentityOf(document.Get());
}

platform::DocumentId WebBrowserSite::IdForFrame(IDispatch* frameDispatch, bool create) {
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
    m_documents[++m_lastDocument] = Document{frame, document};
    return m_lastDocument;
}

ComPtr<IUnknown> WebBrowserSite::LiveDocument(platform::DocumentId id) {
    auto found = m_documents.find(id);
    if (found == m_documents.end()) return ComPtr<IUnknown>();
    ComPtr<IUnknown> current = CurrentDocumentOf(found->second.frame.Get());
    if (current.Get() != found->second.document.Get()) return ComPtr<IUnknown>();
    return current;
}

platform::DocumentId WebBrowserSite::TopDocument() {
    if (!m_browser) return platform::kNoDocument;
    return IdForFrame(m_browser.Get(), true);
}

bool WebBrowserSite::InstallUiHandler(platform::DocumentId id, platform::DocHostUiHandler& handler) {
    ComPtr<IUnknown> document = LiveDocument(id);
    if (!document) return false;
    ComPtr<ICustomDoc> custom = document.As<ICustomDoc>(__uuidof(ICustomDoc));
    if (!custom) return false;
    DropStaleHandlers();
    DocHostUiAdapter*& adapter = m_handlers[{&handler, id}];
    if (!adapter) adapter = new DocHostUiAdapter(&handler, [this, id] { return CallerOf(id); });
    return SUCCEEDED(custom->SetUIHandler(adapter));
}

void WebBrowserSite::DropStaleHandlers() {
    for (auto it = m_handlers.begin(); it != m_handlers.end();) {
        if (LiveDocument(it->first.second)) {
            ++it;
            continue;
        }
        it->second->Detach();
        it->second->Release();
        it = m_handlers.erase(it);
    }
}

// The element of document that holds frame (an iframe or frame element whose
// WebBrowser is frame): its sandbox attribute in sandbox (VT_NULL when it has
// none). False when document holds no such element.
bool WebBrowserSite::FrameElementIn(IUnknown* document, IUnknown* frame, VARIANT& sandbox) {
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
bool WebBrowserSite::IsOpaqueFrame(IUnknown* frame, int depth) {
    if (!frame) return true;
    if (m_browser && frame == IdentityOf(m_browser.Get()).Get()) return false;  // the page itself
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

platform::ScriptCaller WebBrowserSite::CallerOf(platform::DocumentId id) {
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

bool WebBrowserSite::HasScript(platform::DocumentId id) {
    ComPtr<IUnknown> document = LiveDocument(id);
    ComPtr<IHTMLDocument2> html = document.As<IHTMLDocument2>(IID_IHTMLDocument2);
    ComPtr<IDispatch> script;
    return html && SUCCEEDED(html->get_Script(script.Out())) && script;
}

platform::ScriptCallResult WebBrowserSite::CallFunction(platform::DocumentId id, const std::string& name,
                                                        const std::vector<std::string>& arguments) {
    using Status = platform::ScriptCallResult::Status;
    platform::ScriptCallResult outcome;
    ComPtr<IUnknown> document = LiveDocument(id);
    ComPtr<IHTMLDocument2> html = document.As<IHTMLDocument2>(IID_IHTMLDocument2);
    if (!html) {
        outcome.status = Status::NoDocument;
        return outcome;
    }
    ComPtr<IDispatch> script;
    if (FAILED(html->get_Script(script.Out())) || !script) {
        outcome.status = Status::NoScript;
        return outcome;
    }
    const std::wstring wideName = AnsiToWide(name);
    std::vector<wchar_t> nameBuffer(wideName.begin(), wideName.end());
    nameBuffer.push_back(L'\0');
    LPOLESTR names[] = {nameBuffer.data()};
    DISPID dispatchId = DISPID_UNKNOWN;
    const HRESULT lookup = script->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &dispatchId);
    if (FAILED(lookup)) {
        outcome.status = Status::UnknownName;
        outcome.errorText = SystemMessage(lookup);
        return outcome;
    }
    BstrArguments values(arguments);
    DISPPARAMS params = values.Params();
    VARIANT result;
    ::VariantInit(&result);
    EXCEPINFO exception{};
    UINT argumentError = 0;
    const HRESULT call = script->Invoke(dispatchId, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &params,
                                        &result, &exception, &argumentError);
    ::SysFreeString(exception.bstrSource);
    ::SysFreeString(exception.bstrDescription);
    ::SysFreeString(exception.bstrHelpFile);
    if (FAILED(call)) {
        ::VariantClear(&result);
        outcome.status = Status::Failed;
        return outcome;
    }
    outcome.status = Status::Ok;
    outcome.value = ScriptExternalDispatch::FromVariant(result);
    ::VariantClear(&result);
    return outcome;
}

}  // namespace platform::win32
