/*
 * Answers the control's questions about the window around it, mostly with fixed replies, and
 * passes its active object on to the site. The frame has its own reference count, so the control
 * may hold it longer than the site lives. For that reason the site calls Detach when it closes.
 */
#pragma once

#include "platform/win32/ComObject.h"

#include <ole2.h>

namespace platform::win32 {

class WebBrowserSite;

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
        // These interfaces form one line of inheritance, so a single pointer serves all four.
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
        // The count is in a local, so it can still be returned after the object is deleted.
        if (m_refs.Drop(remaining)) delete this;
        return remaining;
    }
    // Gives the top-level window above the host, the same one WebBrowserSite names as hwndFrame.
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
        if (!window) return E_POINTER;
        *window = ::GetAncestor(m_host, GA_ROOT);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR) override;
    HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE says the key was not used here, so the control goes on handling it.
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

private:
    // Private, so that the object can only be ended through Release.
    virtual ~InPlaceFrame() = default;
    ComRefCount m_refs;
    // Not counted; null once detached, which SetActiveObject tests.
    WebBrowserSite* m_site;
    HWND m_host;
};
#pragma GCC diagnostic pop

}  // namespace platform::win32
