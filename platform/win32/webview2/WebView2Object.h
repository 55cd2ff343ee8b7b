#pragma once

#include "platform/win32/ComObject.h"

namespace platform::win32 {

// COM interfaces have no virtual destructor: objects delete themselves in Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// A COM object of ours that offers one WebView2 interface (and IUnknown), as
// the runtime's options and its handlers are; it deletes itself with its last
// reference.
template <typename Interface>
class WebView2Object : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!::IsEqualGUID(iid, IID_IUnknown) && !::IsEqualGUID(iid, Interface::kIid)) return E_NOINTERFACE;
        *out = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return m_refs.Add(); }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG remaining = 0;
        if (m_refs.Drop(remaining)) delete this;
        return remaining;
    }

protected:
    virtual ~WebView2Object() = default;

private:
    ComRefCount m_refs;
};

#pragma GCC diagnostic pop

}  // namespace platform::win32
