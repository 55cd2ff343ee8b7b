/*
 * Answers a document's IDocHostUIHandler calls from m_handler and falls back to default results
 * once Detach has cleared it. GetExternal keeps one dispatch wrapper per script object in
 * m_externals, and Detach releases them.
 */
#include "platform/win32/DocHostUiAdapter.h"

#include "platform/win32/ScriptExternalDispatch.h"

namespace platform::win32 {

DocHostUiAdapter::~DocHostUiAdapter() { Detach(); }

// The document may hold references to the adapter after the handler is gone. Wrappers are detached
// before their release because script may still hold them too. A second call, as from the
// destructor, finds an empty map.
void DocHostUiAdapter::Detach() {
    m_handler = nullptr;
    m_caller = nullptr;
    for (auto& entry : m_externals) {
        entry.second->Detach();
        entry.second->Release();
    }
    m_externals.clear();
}

HRESULT DocHostUiAdapter::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDocHostUIHandler)) {
        *object = static_cast<IDocHostUIHandler*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG DocHostUiAdapter::Release() {
    ULONG remaining = 0;
    // The count goes to a local variable, so nothing reads the object after the delete.
    if (m_refs.Drop(remaining)) delete this;
    return remaining;
}

// S_OK: the host took care of the menu, so none is shown.
HRESULT DocHostUiAdapter::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) {
    return m_handler && m_handler->ShowContextMenu() ? S_OK : S_FALSE;
}

HRESULT DocHostUiAdapter::GetHostInfo(DOCHOSTUIINFO* info) {
    if (!info) return E_POINTER;
    if (!m_handler) return E_NOTIMPL;
    info->cbSize = sizeof(DOCHOSTUIINFO);
    info->dwFlags = m_handler->GetHostFlags();
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    return S_OK;
}

HRESULT DocHostUiAdapter::GetExternal(IDispatch** external) {
    if (!external) return E_POINTER;
    *external = nullptr;
    platform::ScriptExternal* object = m_handler ? m_handler->GetExternal() : nullptr;
    if (!object) return E_NOTIMPL;
    // A first request inserts a null entry; the reference lets the next line fill it in place. The
    // map keeps the creator's reference, and AddRef below adds the caller's.
    ScriptExternalDispatch*& dispatch = m_externals[object];
    if (!dispatch) dispatch = new ScriptExternalDispatch(object, m_caller);
    dispatch->AddRef();
    *external = dispatch;
    return S_OK;
}

}  // namespace platform::win32
