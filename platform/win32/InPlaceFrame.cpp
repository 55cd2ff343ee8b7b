/*
 * Passes the control's active object to the site, until Detach cuts the link.
 */
#include "platform/win32/InPlaceFrame.h"

#include "platform/win32/WebBrowserSite.h"

namespace platform::win32 {

HRESULT InPlaceFrame::SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR) {
    if (m_site) m_site->SetActiveObject(object);
    return S_OK;
}

}  // namespace platform::win32
