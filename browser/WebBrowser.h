#pragma once

#include <memory>
#include <string>

#include "browser/RetryPage.h"
#include "browser/WebBrowserEvents.h"
#include "platform/Geometry.h"
#include "platform/Ui.h"
#include "platform/WebView.h"

// A child window showing web pages. It hands the engine's document-complete
// and before-navigate events to its owner, tagged with its control id.
class CWebBrowser : public platform::WebViewEvents {
public:
    CWebBrowser() = default;
    CWebBrowser(const CWebBrowser&) = delete;
    CWebBrowser& operator=(const CWebBrowser&) = delete;
    ~CWebBrowser() override;

    // Creates the web view once; false when the platform gives none or it
    // already exists.
    bool Create(platform::Ui& ui, platform::Window* parent, const platform::Rect& rect, int controlId, bool visible,
                CWebBrowserEvents& owner);

    // Before Create these do nothing (GetDocument gives kNoDocument).
    void Navigate(const std::string& url);
    // The top-level document, kNoDocument before the first page.
    platform::DocumentId GetDocument() const;
    void SetWidth(int width);
    void SetHeight(int height);
    void SetSilent(bool silent);
    // Off: nothing of the view is drawn until it is switched on again.
    void SetRedraw(bool on);

    // From now on a top-level page that fails to load is replaced with page;
    // its retry navigates to the address that failed, kept here.
    void EnableRetryPage(const RetryPage& page, platform::TextCodec& text);
    // Whether the retry page is up (until another page has loaded).
    bool IsShowingRetryPage() const { return !m_failedUrl.empty(); }

    // Null before Create.
    platform::WebView* GetWindow() const { return m_view.get(); }
    int GetControlId() const { return m_controlId; }

    void OnBeforeNavigate(platform::DocumentId document, const std::string& url, bool& cancel) override;
    void OnDocumentComplete(platform::DocumentId document, const std::string& url, bool topLevel) override;
    void OnNavigateError(platform::DocumentId document, const std::string& url,
                         const platform::NavigateFailure& failure) override;

protected:
    // Lets a derived host take the view down while its own members still live.
    void DestroyWindow();

private:
    std::unique_ptr<platform::WebView> m_view;
    CWebBrowserEvents* m_owner = nullptr;
    int m_controlId = 0;
    std::unique_ptr<RetryPage> m_retryPage;
    platform::TextCodec* m_text = nullptr;
    // The address whose load failed while the retry page is up (UTF-8).
    std::string m_failedUrl;
};
