/*
 * Lets page script call the behaviour by name. The script engine asks GetIDsOfNames for the number
 * of a name, then hands that number to Invoke, which turns it back into the name and calls the
 * external object with converted arguments. The list of names links the two steps; it only grows,
 * so a number stays good for the object's life. After Detach neither step succeeds.
 */
#include "platform/win32/ScriptExternalDispatch.h"

#include "platform/win32/WideText.h"

namespace platform::win32 {

HRESULT ScriptExternalDispatch::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG ScriptExternalDispatch::Release() {
    ULONG remaining = 0;
    if (m_refs.Drop(remaining)) delete this;
    return remaining;
}

HRESULT ScriptExternalDispatch::GetTypeInfoCount(UINT* count) {
    // Zero means no type information, so callers have to resolve names at run time.
    if (count) *count = 0;
    return S_OK;
}

HRESULT ScriptExternalDispatch::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

HRESULT ScriptExternalDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    // Every slot is preset, so the entries after the first, which are argument names, stay
    // unknown.
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    if (!m_external || !names[0]) return DISP_E_UNKNOWNNAME;
    const std::u16string name = ToU16(names[0]);
    if (!m_external->HasName(name)) return DISP_E_UNKNOWNNAME;
    // A name seen before keeps its number: if the first name stored got 1, asking for it again
    // gives 1, and the next new name gets 2.
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (m_names[i] == name) {
            ids[0] = static_cast<DISPID>(i + 1);
            return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;  // no named arguments
        }
    }
    m_names.push_back(name);
    // The size after the push is the index plus one. Numbers start at 1 because 0 is DISPID_VALUE,
    // the default member.
    ids[0] = static_cast<DISPID>(m_names.size());
    return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT ScriptExternalDispatch::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                                       EXCEPINFO*, UINT* argumentError) {
    if (argumentError) *argumentError = 0;
    // Nothing fills it later, so script sees an empty value as the result.
    if (result) ::VariantInit(result);
    if (!m_external || id < 1 || static_cast<std::size_t>(id) > m_names.size()) return DISP_E_MEMBERNOTFOUND;
    // The call kind and named arguments are not looked at: pages written for
    // the product test a name (`if (external.getNewMsg)`), and that runs the
    // action as a call does. A property write's value counts as the argument.
    std::vector<platform::ScriptValue> arguments;
    // For f(a, b), cArgs is 2, rgvarg[1] is a and rgvarg[0] is b; counting down gives a, b.
    if (params && params->rgvarg) {
        // rgvarg holds the arguments last first.
        for (UINT i = params->cArgs; i > 0; --i) arguments.push_back(FromVariant(params->rgvarg[i - 1]));
    }
    // A copy, because a nested GetIDsOfNames can grow the list and move its strings.
    const std::u16string name = m_names[static_cast<std::size_t>(id) - 1];  // Invoke may reach back here
    m_external->Invoke(m_caller ? m_caller() : platform::ScriptCaller{}, name, arguments);
    return S_OK;
}

platform::ScriptValue ScriptExternalDispatch::FromVariant(const VARIANT& value) {
    using Type = platform::ScriptValue::Type;
    const VARIANT* v = &value;
    // Follows references to other VARIANTs, at most eight deep, so a reference that leads back to
    // itself cannot loop forever.
    for (int depth = 0; V_VT(v) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(v) && depth < 8; ++depth) {
        v = V_VARIANTREF(v);
    }
    platform::ScriptValue out;
    switch (V_VT(v)) {
        case VT_EMPTY: out.type = Type::Empty; break;
        case VT_NULL: out.type = Type::Null; break;
        case VT_INT: out.type = Type::Int; out.integer = V_INT(v); break;
        case VT_UINT: out.type = Type::UInt; out.integer = V_UINT(v); break;
        case VT_I4: out.type = Type::I4; out.integer = V_I4(v); break;
        case VT_R8: out.type = Type::R8; out.real = V_R8(v); break;
        // VARIANT_TRUE is -1; it is told as 1.
        case VT_BOOL: out.type = Type::Bool; out.integer = V_BOOL(v) != VARIANT_FALSE ? 1 : 0; break;
        case VT_BSTR:
            out.type = Type::Bstr;
            // The length comes from the BSTR, so zero characters inside the text are kept. A null
            // BSTR leaves the text empty.
            if (V_BSTR(v)) out.text.assign(V_BSTR(v), V_BSTR(v) + ::SysStringLen(V_BSTR(v)));
            break;
        case VT_DISPATCH:
        // Only the kind is told; the pointer is not kept, so no reference is taken.
        case VT_UNKNOWN: out.type = Type::Object; break;
        default: out.type = Type::Empty; break;  // no script engine passes other types
    }
    return out;
}

}  // namespace platform::win32
