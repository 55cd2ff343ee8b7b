/*
 * Hosts the WebBrowser control in a window and translates between its COM interfaces and the
 * behaviour's events. Open creates the control, activates it and subscribes to its events. These
 * arrive in Invoke, whose handlers turn frames into document ids through m_documents and report to
 * m_events. Close takes this apart again and clears m_events first, so events raised during
 * shutdown are dropped. HTML text goes a longer way: LoadHtml stores it and navigates to
 * about:blank, and the text is written once that page is complete.
 */
#include "platform/win32/WebBrowserSite.h"

#include <exdispid.h>
#include <mshtml.h>
#include <urlmon.h>

#include <algorithm>

#include "platform/win32/DocHostUiAdapter.h"
#include "platform/win32/DocumentScript.h"
#include "platform/win32/InPlaceFrame.h"
#include "platform/win32/ScriptExternalDispatch.h"
#include "platform/win32/WideText.h"

namespace platform::win32 {

namespace {

// An event argument that names the page or a frame.
IDispatch* DispatchArgument(const VARIANT& value) {
    // Looks through one outer reference, then accepts the pointer by value or by reference. The
    // result is borrowed from the event's arguments: no reference is added, and it may be null.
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
    // Anything but a string gives an empty address, and the event is still told.
    if (V_VT(v) != VT_BSTR || !V_BSTR(v)) return std::string();
    return WideToUtf8(std::wstring(V_BSTR(v), ::SysStringLen(V_BSTR(v))));
}

}  // namespace

// The frame is made together with the site; the Release in the destructor matches this new.
WebBrowserSite::WebBrowserSite(HWND host, platform::WebViewEvents& events)
    : m_host(host), m_events(&events), m_frame(new InPlaceFrame(this, host)) {}

WebBrowserSite::~WebBrowserSite() {
    // Close can be repeated, so it does not matter whether the view was closed before.
    Close();
    m_frame->Release();
}

HRESULT WebBrowserSite::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Each branch casts to the base that the caller will use, as the bases have different
    // addresses. IUnknown must give the same pointer each time, here that of IOleClientSite.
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
    // Set before activation, because the control asks its site for the window and frame while
    // DoVerb runs.
    m_object->SetClientSite(this);
    if (auto init = m_object.As<IPersistStreamInit>(IID_IPersistStreamInit)) init->InitNew();
    RECT area{};
    ::GetClientRect(m_host, &area);
    if (FAILED(m_object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, this, 0, m_host, &area))) {
        // The control already knows the site by now, so a failure has to go through Close to part
        // them.
        Close();
        return false;
    }
    m_browser = m_object.As<IWebBrowser2>(IID_IWebBrowser2);
    if (!m_browser) {
        Close();
        return false;
    }
    // Done before the subscription below, so that the first event can already be matched with the
    // page.
    m_documents.SetPage(m_browser.Get());
    if (auto container = m_browser.As<IConnectionPointContainer>(IID_IConnectionPointContainer)) {
        ComPtr<IConnectionPoint> point;
        // A failed subscription does not fail Open: the page is shown, but no events are told.
        if (SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, point.Out()))) {
            point->Advise(static_cast<IDispatch*>(this), &m_cookie);
        }
    }
    return true;
}

void WebBrowserSite::Close() {
    m_events = nullptr;
    // Detached as well as released, because a document may still hold its own reference to the
    // adapter.
    for (auto& entry : m_handlers) {
        entry.second->Detach();
        entry.second->Release();
    }
    m_handlers.clear();
    m_documents.Clear();
    // Has to happen while m_browser is still held. The subscription holds a reference to the site
    // and would keep it alive.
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
    // The client site goes last, since the control may still call it while it deactivates and
    // closes.
    if (m_object) {
        if (auto inPlace = m_object.As<IOleInPlaceObject>(IID_IOleInPlaceObject)) inPlace->InPlaceDeactivate();
        m_object->Close(OLECLOSE_NOSAVE);
        m_object->SetClientSite(nullptr);
        m_object.Reset();
    }
    // The control may hold the frame longer than this, so its pointer back to the site is cut.
    if (m_frame) m_frame->Detach();
}

void WebBrowserSite::Resize(int width, int height) {
    // Without a control, before Open or after Close, this gives an empty pointer and nothing is
    // resized.
    auto inPlace = m_object.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
    if (!inPlace) return;
    // Negative sizes become 0, so a width of -5 cannot turn the rectangle inside out.
    const RECT area{0, 0, std::max(width, 0), std::max(height, 0)};
    inPlace->SetObjectRects(&area, &area);
}

bool WebBrowserSite::TranslateKey(MSG& message) {
    // The control names its active object only at its first UI activation (a
    // click into the page); until then its own one takes the page's keys.
    ComPtr<IOleInPlaceActiveObject> active = m_activeObject;
    if (!active && m_object) active = m_object.As<IOleInPlaceActiveObject>(IID_IOleInPlaceActiveObject);
    // Only S_OK means the control used the key. On false the caller still has to handle the
    // message.
    return active && active->TranslateAccelerator(&message) == S_OK;
}

void WebBrowserSite::Focus() {
    if (!m_object) return;
    RECT area{};
    ::GetClientRect(m_host, &area);
    m_object->DoVerb(OLEIVERB_UIACTIVATE, nullptr, this, 0, m_host, &area);
    const HWND focus = ::GetFocus();
    // A focus already inside the host stays where it is; moving it to the control's outer window
    // would take it from the page.
    if (focus && focus != m_host && ::IsChild(m_host, focus)) return;
    // A control that took no focus on activation gets it on its own window.
    HWND window = nullptr;
    auto inPlace = m_object.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
    if (inPlace && SUCCEEDED(inPlace->GetWindow(&window)) && window && window != m_host) ::SetFocus(window);
}

void WebBrowserSite::SetActiveObject(IOleInPlaceActiveObject* object) {
    m_activeObject.Reset();
    if (object) {
        // Attach takes over a reference, and the one behind the argument belongs to the caller, so
        // another is added.
        object->AddRef();
        m_activeObject = ComPtr<IOleInPlaceActiveObject>::Attach(object);
    }
}

HRESULT WebBrowserSite::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
    // COM wants out pointers cleared on failure too, so that the caller does not use a stale one.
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
    // The caller gets a reference of its own, which it releases itself.
    if (frame) {
        m_frame->AddRef();
        *frame = m_frame;
    }
    // Null tells the control that the frame window is also the document window.
    if (document) *document = nullptr;
    RECT area{};
    ::GetClientRect(m_host, &area);
    // Position and clip are both the whole client area, so the control fills the host.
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
    // The rectangle the control asks for is granted as it is, by handing it back.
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
    // This is the reference that self has taken over and gives back on return.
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
    // Arguments are stored last first: of the seven, Cancel is rgvarg[0], URL is rgvarg[5] and
    // pDisp is rgvarg[6].
    if (!m_events || params.cArgs < 7) return;
    VARIANT& cancelArgument = params.rgvarg[0];
    if (V_VT(&cancelArgument) != (VT_BYREF | VT_BOOL) || !V_BOOLREF(&cancelArgument)) return;
    const platform::DocumentId document = m_documents.IdForFrame(DispatchArgument(params.rgvarg[6]), false);
    // Starts from the value already there, so a cancel set earlier stands unless the behaviour
    // changes it.
    bool cancel = *V_BOOLREF(&cancelArgument) != VARIANT_FALSE;
    // The behaviour may close the view in here; afterwards only the event's own argument is
    // touched, no member.
    m_events->OnBeforeNavigate(document, UrlArgument(params.rgvarg[5]), cancel);
    *V_BOOLREF(&cancelArgument) = cancel ? VARIANT_TRUE : VARIANT_FALSE;
}

// NavigateComplete2(pDisp, URL) and DocumentComplete(pDisp, URL).
void WebBrowserSite::OnFrameEvent(DISPID id, DISPPARAMS& params) {
    if (!m_events || params.cArgs < 2) return;
    IDispatch* frame = DispatchArgument(params.rgvarg[1]);
    if (!frame) return;
    const bool topLevel = m_documents.IsPage(frame);
    const std::string url = UrlArgument(params.rgvarg[0]);
    if (id == DISPID_NAVIGATECOMPLETE2) {
        // A new page: the documents of its old frames are gone with it.
        if (topLevel) m_documents.NewPage();
        // Asked for after the reset above, so that the id belongs to the new page.
        const platform::DocumentId document = m_documents.IdForFrame(frame, true);
        m_events->OnNavigateComplete(document, url);
        return;
    }
    // Frames complete too, so the stored text waits for the top page at about:blank. It is written
    // before the event is told, so the behaviour finds the content in place.
    if (topLevel && !m_pendingHtml.empty() && url == "about:blank") WritePendingHtml();
    const platform::DocumentId document = m_documents.IdForFrame(frame, true);
    m_events->OnDocumentComplete(document, url, topLevel);
}

// NavigateError(pDisp, URL, TargetFrameName, StatusCode, Cancel): the top
// page's failures are told, and the control's own error page is cancelled.
void WebBrowserSite::OnNavigateError(DISPPARAMS& params) {
    if (!m_events || params.cArgs < 5) return;
    // Of the five arguments, pDisp is rgvarg[4], URL is rgvarg[3], StatusCode is rgvarg[1] and
    // Cancel is rgvarg[0].
    IDispatch* frame = DispatchArgument(params.rgvarg[4]);
    if (!frame || !m_documents.IsPage(frame)) return;
    const VARIANT* status = &params.rgvarg[1];
    if (V_VT(status) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(status)) status = V_VARIANTREF(status);
    if (V_VT(status) != VT_I4) return;
    platform::NavigateFailure failure;
    // A status that does not count as a failure leaves Cancel alone, and the control shows what it
    // received.
    if (!FailureOf(V_I4(status), failure)) return;
    VARIANT& cancelArgument = params.rgvarg[0];
    // Set before the behaviour is told, since the event may close the view.
    if (V_VT(&cancelArgument) == (VT_BYREF | VT_BOOL) && V_BOOLREF(&cancelArgument)) {
        *V_BOOLREF(&cancelArgument) = VARIANT_TRUE;
    }
    m_events->OnNavigateError(m_documents.IdForFrame(m_browser.Get(), false), UrlArgument(params.rgvarg[3]), failure);
}

bool WebBrowserSite::FailureOf(long status, platform::NavigateFailure& failure) {
    using Kind = platform::NavigateFailure::Kind;
    failure = platform::NavigateFailure{};
    // Statuses from 0 up are HTTP codes, negative ones are HRESULTs. 503 becomes ServerError with
    // httpStatus 503; 404 returns false, so the server's own page stays.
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
        // An error not listed is still a failure; its kind keeps the default set at the top.
        default:
            break;
    }
    return true;
}

void WebBrowserSite::LoadHtml(const std::string& html) {
    if (!m_browser) return;
    // An empty m_pendingHtml means that no text is waiting, so empty input is stored as one blank
    // and still replaces the page.
    m_pendingHtml = html.empty() ? std::string(" ") : html;
    BSTR address = ::SysAllocString(L"about:blank");
    VARIANT absent;
    ::VariantInit(&absent);
    // The text is written later, in OnFrameEvent. A second LoadHtml before then replaces it, and
    // only the newer text appears.
    m_browser->Navigate(address, &absent, &absent, &absent, &absent);
    ::SysFreeString(address);
}

void WebBrowserSite::WritePendingHtml() {
    const std::wstring wide = Utf8ToWide(m_pendingHtml);
    // Cleared before anything can fail or raise events, so another completion of about:blank does
    // not write the text again.
    m_pendingHtml.clear();
    ComPtr<IDispatch> dispatch;
    if (!m_browser || FAILED(m_browser->get_Document(dispatch.Out())) || !dispatch) return;
    ComPtr<IHTMLDocument2> document = dispatch.As<IHTMLDocument2>(IID_IHTMLDocument2);
    if (!document) return;
    // write takes an array of VARIANTs; a single element carries the whole text.
    SAFEARRAY* lines = ::SafeArrayCreateVector(VT_VARIANT, 0, 1);
    if (!lines) return;
    VARIANT* line = nullptr;
    if (SUCCEEDED(::SafeArrayAccessData(lines, reinterpret_cast<void**>(&line)))) {
        V_VT(line) = VT_BSTR;
        V_BSTR(line) = ::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
        ::SafeArrayUnaccessData(lines);
        document->write(lines);
        // Ends the output that write began, so that the document can finish loading.
        document->close();
    }
    ::SafeArrayDestroy(lines);  // frees the BSTR with it
}

platform::DocumentId WebBrowserSite::TopDocument() {
    if (!m_browser) return platform::kNoDocument;
    return m_documents.IdForFrame(m_browser.Get(), true);
}

bool WebBrowserSite::InstallUiHandler(platform::DocumentId id, platform::DocHostUiHandler& handler) {
    ComPtr<IUnknown> document = m_documents.LiveDocument(id);
    // The document behind an id may be gone by now; nothing is installed then.
    if (!document) return false;
    ComPtr<ICustomDoc> custom = document.As<ICustomDoc>(__uuidof(ICustomDoc));
    if (!custom) return false;
    // Done at each install, so adapters of documents that are gone do not pile up.
    DropStaleHandlers();
    // One adapter for each pair of handler and document. A new pair starts as null, and the
    // reference puts the new adapter straight into the map; installing the same pair again reuses
    // it.
    DocHostUiAdapter*& adapter = m_handlers[{&handler, id}];
    if (!adapter) adapter = new DocHostUiAdapter(&handler, [this, id] { return m_documents.CallerOf(id); });
    return SUCCEEDED(custom->SetUIHandler(adapter));
}

void WebBrowserSite::DropStaleHandlers() {
    for (auto it = m_handlers.begin(); it != m_handlers.end();) {
        if (m_documents.LiveDocument(it->first.second)) {
            ++it;
            continue;
        }
        // Detached first, because others may hold the adapter after the map's reference is
        // released.
        it->second->Detach();
        it->second->Release();
        // erase returns the next entry, so the iterator moves on by itself only when an entry is
        // kept.
        it = m_handlers.erase(it);
    }
}

bool WebBrowserSite::HasScript(platform::DocumentId id) {
    // The temporary from LiveDocument lasts to the end of the statement, so the bare pointer stays
    // good while it is used.
    return DocumentScript(m_documents.LiveDocument(id).Get()).Exists();
}

platform::ScriptCallResult WebBrowserSite::CallFunction(platform::DocumentId id, const std::string& name,
                                                        const std::vector<std::string>& arguments) {
    // The document is looked up anew at each call, so script runs only in what the id refers to
    // now.
    return DocumentScript(m_documents.LiveDocument(id).Get()).Call(name, arguments);
}

}  // namespace platform::win32
