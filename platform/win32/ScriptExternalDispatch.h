#pragma once

#include "platform/win32/ComObject.h"

#include <functional>
#include <string>
#include <vector>

#include "platform/ScriptValue.h"

namespace platform::win32 {

// COM interfaces have no virtual destructor: objects delete themselves in Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// window.external for a page: an IDispatch over the behaviour's ScriptExternal.
// Names are resolved through HasName (exact, case-sensitive); arguments reach
// Invoke in script order with their real VARIANT types, whatever the call kind.
class ScriptExternalDispatch : public IDispatch {
public:
    // Tells, at call time, which document the object was handed to.
    using CallerSource = std::function<platform::ScriptCaller()>;

    ScriptExternalDispatch(platform::ScriptExternal* external, CallerSource caller)
        : m_external(external), m_caller(std::move(caller)) {}
    // The behaviour's object is gone (its web view closes): every call fails.
    void Detach() {
        m_external = nullptr;
        m_caller = nullptr;
    }
    platform::ScriptExternal* External() const { return m_external; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return m_refs.Add(); }
    ULONG STDMETHODCALLTYPE Release() override;
    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD kind, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO*, UINT* argumentError) override;

    // A VARIANT as a ScriptValue of the same type (references followed).
    static platform::ScriptValue FromVariant(const VARIANT& value);

private:
    virtual ~ScriptExternalDispatch() = default;

    ComRefCount m_refs;
    platform::ScriptExternal* m_external;
    CallerSource m_caller;
    std::vector<std::u16string> m_names;  // DISPID n + 1 is m_names[n]
};

#pragma GCC diagnostic pop

}  // namespace platform::win32
