#pragma once

#include <memory>
#include <string>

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

    // Null before Create.
    platform::WebView* GetWindow() const { return m_view.get(); }
    int GetControlId() const { return m_controlId; }

    void OnBeforeNavigate(platform::DocumentId document, const std::string& url, bool& cancel) override;
    void OnDocumentComplete(platform::DocumentId document, const std::string& url, bool topLevel) override;

protected:
    // Lets a derived host take the view down while its own members still live.
    void DestroyWindow();

private:
    std::unique_ptr<platform::WebView> m_view;
    CWebBrowserEvents* m_owner = nullptr;
    int m_controlId = 0;
};
