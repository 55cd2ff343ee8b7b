#include "browser/WebBrowserEx.h"

CWebBrowserEx::~CWebBrowserEx() {
    // The view holds the controller as the handler of its documents, so it goes
    // first, before the controller it points at.
    m_controller.Connect(nullptr);
    DestroyWindow();
}

bool CWebBrowserEx::AttachUIController(bool scrollBarsAllowed) {
    platform::WebView* view = GetWindow();
    if (!view) return false;
    m_controller.Set3DBorder(false);
    if (!scrollBarsAllowed) m_controller.SetScrollBars(false);
    m_controller.Connect(view);
    return true;
}

void CWebBrowserEx::OnNavigateComplete(platform::DocumentId document, const std::string& /*url*/) {
    if (const platform::WebView* view = GetWindow()) m_controller.OnNavigateComplete(*view, document);
}
