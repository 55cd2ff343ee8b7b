#include "browser/WebBrowser.h"

#include "base/Log.h"
#include "platform/System.h"

namespace {

std::string FailureLogText(const platform::NavigateFailure& failure) {
    using Kind = platform::NavigateFailure::Kind;
    switch (failure.kind) {
        case Kind::NoConnection: return "no connection";
        case Kind::NameNotFound: return "name not found";
        case Kind::TimedOut: return "time-out";
        case Kind::ServerError: return "server error " + std::to_string(failure.httpStatus);
        case Kind::Other: break;
    }
    return "other failure";
}

}  // namespace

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

void CWebBrowser::EnableRetryPage(const RetryPage& page, platform::TextCodec& text) {
    m_retryPage = std::make_unique<RetryPage>(page);
    m_text = &text;
}

void CWebBrowser::OnBeforeNavigate(platform::DocumentId document, const std::string& url, bool& cancel) {
    // Only the retry page's own request counts, and it never leaves: the page
    // gets the address it failed on again, as the client kept it.
    if (url == RetryPage::kRetryAddress && IsShowingRetryPage()) {
        cancel = true;
        if (m_view && m_text) m_view->Navigate(m_text->Utf8ToAnsi(m_failedUrl));
        return;
    }
    if (m_owner) m_owner->OnBeforeNavigate(m_controlId, document, url, cancel);
}

void CWebBrowser::OnDocumentComplete(platform::DocumentId document, const std::string& url, bool topLevel) {
    // The retry page itself is a blank one; any other page ends it.
    if (topLevel && url != "about:blank") m_failedUrl.clear();
    if (m_owner) m_owner->OnDocumentComplete(m_controlId, document, url, topLevel);
}

void CWebBrowser::OnNavigateError(platform::DocumentId document, const std::string& url,
                                  const platform::NavigateFailure& failure) {
    LogLine("page", "load failed: " + LoggableAddress(url) + " (" + FailureLogText(failure) + ")");
    // A local page that fails (the retry page is one) has nothing to retry, and
    // a retry page in its place would fail the same way, over and over; the
    // address that did fail stays the one to retry.
    const bool local = url.rfind("about:", 0) == 0;
    if (m_retryPage && m_view && !url.empty() && !local) {
        m_failedUrl = url;
        m_view->LoadHtml(m_retryPage->Html(url, failure));
    }
    if (m_owner) m_owner->OnNavigateError(m_controlId, document, url, failure);
}

void CWebBrowser::DestroyWindow() { m_view.reset(); }
