/*
 * Declares a web view that is a native child window and passes its work to a reference-counted
 * site object. Construction makes no window: Create has to succeed before the view can show a
 * page.
 */
#pragma once

#include <memory>

#include "platform/win32/HandleOwner.h"

#include "platform/WebView.h"
#include "platform/win32/BaseWindow.h"
#include "platform/win32/NativeWindow.h"
#include "platform/Ui.h"

namespace platform::win32 {

// A forward declaration is enough for the ComPtr member, as long as code that releases it sees the
// full type; the destructor is therefore defined in the source file.
class WebBrowserSite;

// The WebBrowser ActiveX control (the system's HTML engine) in a child window
// of ours, hosted by WebBrowserSite.
class Win32WebView : public NativeWindow<platform::WebView, BaseWindow> {
public:
    Win32WebView(Win32Ui& ui, platform::WebViewEvents& events);
    ~Win32WebView() override;
    bool Create(const platform::ChildSpec& spec, HWND parent);

    void Navigate(const std::string& url) override;
    void LoadHtml(const std::string& html) override;
    void SetPageWidth(int width) override;
    void SetPageHeight(int height) override;
    void SetSilent(bool silent) override;
    DocumentId TopDocument() const override;
    bool InstallUiHandler(DocumentId document, DocHostUiHandler& handler) override;
    ScriptCallResult CallFunction(DocumentId document, const std::string& name,
                                  const std::vector<std::string>& arguments) override;
    bool HasScript(DocumentId document) const override;
    bool TranslateAccelerator(MSG& message) override;

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Held by reference, so the receiver of the events has to outlive the view.
    platform::WebViewEvents& m_events;
    ComPtr<WebBrowserSite> m_site;  // the control holds references too
};

}  // namespace platform::win32
