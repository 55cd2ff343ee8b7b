/*
 * Supplies the UI policy for one connected view at a time, as its default handler and on single
 * documents as they are navigated.
 */
#include "browser/WebUIController.h"

void CWebUIController::Connect(platform::WebView* browser) {
    // The old view lets go first; reconnecting the same view therefore still ends with this
    // handler set.
    if (m_connectedBrowser) m_connectedBrowser->SetDefaultUiHandler(nullptr);
    m_connectedBrowser = browser;
    if (m_connectedBrowser) m_connectedBrowser->SetDefaultUiHandler(this);
}

bool CWebUIController::InstallOnDocument(platform::DocumentId document) {
    if (!m_connectedBrowser || document == platform::kNoDocument) return false;
    return m_connectedBrowser->InstallUiHandler(document, *this);
}

void CWebUIController::OnNavigateComplete(const platform::WebView& source, platform::DocumentId document) {
    // Events from a view other than the connected one are ignored.
    if (&source != m_connectedBrowser) return;
    InstallOnDocument(document);
}

unsigned CWebUIController::GetHostFlags() {
    unsigned flags = kBaseHostFlags;
    if (!m_3dBorder) flags |= platform::HostFlag::kNo3dBorder;
    if (!m_scrollBars) flags |= platform::HostFlag::kScrollNo;
    return flags;
}
