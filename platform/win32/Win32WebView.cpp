/*
 * Shows web pages in a child window through a WebBrowserSite that hosts the ActiveX browser.
 * Create makes the native window first, because the site is built on its handle, and then opens
 * the site. Page operations and focus, size and key handling go on to that site. Each of them
 * tests m_site first, so before Create, or after a failed one, they do nothing or return an empty
 * or false result.
 */
#include "platform/win32/Win32WebView.h"

#include "platform/win32/PageArea.h"
#include "platform/win32/WebBrowserSite.h"
#include "platform/win32/Win32Ui.h"

namespace platform::win32 {

Win32WebView::Win32WebView(Win32Ui& ui, platform::WebViewEvents& events) : NativeWindow(ui), m_events(events) {}

Win32WebView::~Win32WebView() {
    // Closed explicitly, because the site is reference counted and dropping m_site alone would not
    // end it while another reference exists.
    if (m_site) m_site->Close();
}

bool Win32WebView::Create(const platform::ChildSpec& spec, HWND parent) {
    CreateArgs args;
    args.style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP | (spec.visible ? WS_VISIBLE : 0);
    args.rect = spec.rect;
    args.parent = parent;
    args.controlId = spec.controlId;
    if (!CreateNative(args)) return false;
    // Attach takes over the reference that new starts with, so no extra Release is owed.
    m_site = ComPtr<WebBrowserSite>::Attach(new WebBrowserSite(Hwnd(), m_events));
    if (!m_site->Open()) {
        // A site that failed to open is closed and dropped, so later calls see a null m_site; the
        // native window itself is not destroyed here.
        m_site->Close();
        m_site.Reset();
        return false;
    }
    return true;
}

void Win32WebView::Navigate(const std::string& url) {
    IWebBrowser2* browser = m_site ? m_site->Browser() : nullptr;
    if (!browser) return;
    const std::wstring wide = AnsiToWide(url);
    // The caller owns a BSTR argument, which is why it is freed right after Navigate.
    BSTR address = ::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    VARIANT absent;
    ::VariantInit(&absent);
    browser->Navigate(address, &absent, &absent, &absent, &absent);
    ::SysFreeString(address);
}

void Win32WebView::LoadHtml(const std::string& html) {
    if (m_site) m_site->LoadHtml(html);
}

// The control's own area inside the view, as the control's Width and Height
// properties set it.
void Win32WebView::SetPageWidth(int width) {
    if (m_site) SetPageAreaWidth(Hwnd(), width);
}

void Win32WebView::SetPageHeight(int height) {
    if (m_site) SetPageAreaHeight(Hwnd(), height);
}

void Win32WebView::SetSilent(bool silent) {
    if (IWebBrowser2* browser = m_site ? m_site->Browser() : nullptr) {
        browser->put_Silent(silent ? VARIANT_TRUE : VARIANT_FALSE);
    }
}

platform::DocumentId Win32WebView::TopDocument() const {
    return m_site ? m_site->TopDocument() : platform::kNoDocument;
}

bool Win32WebView::InstallUiHandler(platform::DocumentId document, platform::DocHostUiHandler& handler) {
    return m_site && m_site->InstallUiHandler(document, handler);
}

platform::ScriptCallResult Win32WebView::CallFunction(platform::DocumentId document, const std::string& name,
                                                      const std::vector<std::string>& arguments) {
    if (!m_site) return {platform::ScriptCallResult::Status::NoDocument, std::string(), platform::ScriptValue()};
    return m_site->CallFunction(document, name, arguments);
}

bool Win32WebView::HasScript(platform::DocumentId document) const { return m_site && m_site->HasScript(document); }

bool Win32WebView::TranslateAccelerator(MSG& message) { return m_site && m_site->TranslateKey(message); }

LRESULT Win32WebView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            // A size of 800 by 600 arrives as 0x02580320: low word 0x0320 is 800, high word 0x0258
            // is 600.
            if (m_site) m_site->Resize(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_SETFOCUS:
            // Focus given back to the view (window reactivated, close question
            // cancelled) belongs inside the page.
            if (m_site) m_site->Focus();
            return 0;
        case WM_ERASEBKGND:
            // Nonzero tells Windows the background is done, which avoids a flash before the page
            // draws.
            return 1;
        case WM_PAINT:
            PaintUncovered(Hwnd());
            return 0;
        default:
            return DefaultProc(message, wParam, lParam);
    }
}

}  // namespace platform::win32
