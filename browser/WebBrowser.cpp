#include "browser/WebBrowser.h"

CWebBrowser::~CWebBrowser() = default;

bool CWebBrowser::Create(platform::Ui& ui, platform::Window* parent, const platform::Rect& rect, int controlId,
                         bool visible, CWebBrowserEvents& owner) {
    if (m_view) return false;
    // Set first: the engine may report while the view is being made.
    m_owner = &owner;
    m_controlId = controlId;
    platform::ChildSpec spec;
    spec.parent = parent;
    spec.rect = rect;
    spec.controlId = controlId;
    spec.visible = visible;
    m_view = ui.CreateWebView(spec, *this);
    return m_view != nullptr;
}

void CWebBrowser::Navigate(const std::string& url) {
    if (m_view) m_view->Navigate(url);
}

platform::DocumentId CWebBrowser::GetDocument() const {
    return m_view ? m_view->TopDocument() : platform::kNoDocument;
}

void CWebBrowser::SetWidth(int width) {
    if (m_view) m_view->SetPageWidth(width);
}

void CWebBrowser::SetHeight(int height) {
    if (m_view) m_view->SetPageHeight(height);
}

void CWebBrowser::SetSilent(bool silent) {
    if (m_view) m_view->SetSilent(silent);
}

void CWebBrowser::SetRedraw(bool on) {
    if (m_view) m_view->SetRedraw(on);
}

void CWebBrowser::OnBeforeNavigate(platform::DocumentId document, const std::string& url, bool& cancel) {
    if (m_owner) m_owner->OnBeforeNavigate(m_controlId, document, url, cancel);
}

void CWebBrowser::OnDocumentComplete(platform::DocumentId document, const std::string& url, bool topLevel) {
    if (m_owner) m_owner->OnDocumentComplete(m_controlId, document, url, topLevel);
}

void CWebBrowser::DestroyWindow() { m_view.reset(); }
