#pragma once

#include "platform/win32/ComObject.h"

#include <exdisp.h>
#include <mshtmhst.h>

#include <map>
#include <utility>
#include <string>
#include <vector>

#include "platform/WebView.h"
#include "platform/win32/FrameDocuments.h"
#include "platform/win32/HandleOwner.h"

namespace platform::win32 {

// COM interfaces have no virtual destructor: objects delete themselves in Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

class DocHostUiAdapter;
class InPlaceFrame;

// Hosts one WebBrowser control in a window of ours: its client site, its
// in-place site, and the sink of its DWebBrowserEvents2. Documents (the page
// and each frame) are known by ids handed to the behaviour; an id stays valid
// until its frame shows another document.
class WebBrowserSite : public IOleClientSite, public IOleInPlaceSite, public IDispatch {
public:
    WebBrowserSite(HWND host, platform::WebViewEvents& events);

    // Creates the control in place over the host window's client area.
    bool Open();
    // Closes the control; no event reaches the behaviour afterwards.
    void Close();

    IWebBrowser2* Browser() const { return m_browser.Get(); }
    // Shows html (UTF-8) as the page: written into a fresh "about:blank" once
    // that has loaded.
    void LoadHtml(const std::string& html);
    // What a NavigateError status is: an INET_E_ code or an HTTP status. False
    // for what is no failure of the platform (an HTTP status below 500).
    static bool FailureOf(long status, platform::NavigateFailure& failure);
    void Resize(int width, int height);
    bool TranslateKey(MSG& message);
    // Gives the keyboard to the page: UI-activates the control inside the host.
    void Focus();

    platform::DocumentId TopDocument();
    bool InstallUiHandler(platform::DocumentId document, platform::DocHostUiHandler& handler);
    platform::ScriptCallResult CallFunction(platform::DocumentId document, const std::string& name,
                                            const std::vector<std::string>& arguments);
    bool HasScript(platform::DocumentId document);

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return m_refs.Add(); }
    ULONG STDMETHODCALLTYPE Release() override;
    // IOleClientSite
    HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override;
    HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override;
    HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }
    // IOleWindow / IOleInPlaceSite
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                               LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO info) override;
    HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT rect) override;
    // IDispatch: DWebBrowserEvents2, and the ambient properties (none)
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO*, UINT*) override;

    void SetActiveObject(IOleInPlaceActiveObject* object);

private:
    virtual ~WebBrowserSite();
    // Adapters of documents no longer shown go inert and are let go.
    void DropStaleHandlers();
    void OnBeforeNavigate(DISPPARAMS& params);
    void OnFrameEvent(DISPID id, DISPPARAMS& params);
    void OnNavigateError(DISPPARAMS& params);
    void WritePendingHtml();

    ComRefCount m_refs;
    HWND m_host;
    platform::WebViewEvents* m_events;
    InPlaceFrame* m_frame = nullptr;  // one reference
    ComPtr<IOleObject> m_object;
    ComPtr<IWebBrowser2> m_browser;
    ComPtr<IOleInPlaceActiveObject> m_activeObject;
    DWORD m_cookie = 0;
    FrameDocuments m_documents;
    std::string m_pendingHtml;
    // One adapter per handler and document, so window.external knows its caller.
    std::map<std::pair<platform::DocHostUiHandler*, platform::DocumentId>, DocHostUiAdapter*> m_handlers;
};

#pragma GCC diagnostic pop

}  // namespace platform::win32
