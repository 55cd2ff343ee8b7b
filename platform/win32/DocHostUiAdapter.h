#pragma once

#include "platform/win32/ComObject.h"

#include <mshtmhst.h>

#include <functional>
#include <map>

#include "platform/WebView.h"
#include "platform/win32/HandleOwner.h"

namespace platform::win32 {

// COM interfaces have no virtual destructor: objects delete themselves in Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

class ScriptExternalDispatch;

// The IDocHostUIHandler a document gets (ICustomDoc::SetUIHandler): answers
// from the behaviour's DocHostUiHandler; window.external is an IDispatch over
// the handler's ScriptExternal.
class DocHostUiAdapter : public IDocHostUIHandler {
public:
    // One adapter per document: its window.external names that document.
    DocHostUiAdapter(platform::DocHostUiHandler* handler, std::function<platform::ScriptCaller()> caller)
        : m_handler(handler), m_caller(std::move(caller)) {}
    // The handler is gone (its web view closes): default answers from now on.
    void Detach();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return m_refs.Add(); }
    ULONG STDMETHODCALLTYPE Release() override;
    // IDocHostUIHandler
    HRESULT STDMETHODCALLTYPE ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override;
    HRESULT STDMETHODCALLTYPE GetHostInfo(DOCHOSTUIINFO* info) override;
    HRESULT STDMETHODCALLTYPE ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                                     IOleInPlaceUIWindow*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE HideUI() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UpdateUI() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetOptionKeyPath(LPOLESTR* key, DWORD) override {
        if (key) *key = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget*, IDropTarget** target) override {
        if (target) *target = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetExternal(IDispatch** external) override;
    HRESULT STDMETHODCALLTYPE TranslateUrl(DWORD, LPWSTR, LPWSTR* out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE FilterDataObject(IDataObject*, IDataObject** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }

private:
    virtual ~DocHostUiAdapter();

    ComRefCount m_refs;
    platform::DocHostUiHandler* m_handler;
    std::function<platform::ScriptCaller()> m_caller;
    std::map<platform::ScriptExternal*, ScriptExternalDispatch*> m_externals;  // one reference each
};

#pragma GCC diagnostic pop

}  // namespace platform::win32
