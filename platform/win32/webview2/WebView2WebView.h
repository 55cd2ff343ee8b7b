#pragma once

#include "platform/win32/Win32Api.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "platform/Ui.h"
#include "platform/WebView.h"
#include "platform/bridge/PageBridge.h"
#include "platform/win32/BaseWindow.h"
#include "platform/win32/HandleOwner.h"
#include "platform/win32/NativeWindow.h"
#include "platform/win32/Win32TextCodec.h"
#include "platform/win32/webview2/WebView2Abi.h"
#include "platform/win32/webview2/WebView2BridgeChannel.h"
#include "platform/win32/webview2/WebView2EventRegistrations.h"

namespace platform::win32 {

// How long the engine may take to start (its environment, a page, the
// page's scripts) before the IE control is used instead.
inline constexpr int kWebView2StartTimeoutMs = 15000;

// A page of the WebView2 engine (Chromium) in a child window of ours: the
// engine's controller fills the window; its events feed the page bridge and
// the host's events, and what the engine's own windows (another process) keep
// from our message loop — function keys, the right button — comes back
// through the engine and is posted to this window, where the loop routes it
// as it routes the IE control's. UI thread only.
class WebView2WebView : public NativeWindow<platform::WebView, BaseWindow> {
public:
    WebView2WebView(Win32Ui& ui, platform::WebViewEvents& events);
    ~WebView2WebView() override;

    // Waits (at most timeoutMs) for the engine's controller; false when it
    // failed (why says why, for the log).
    bool Create(const platform::ChildSpec& spec, HWND parent, webview2::ICoreWebView2Environment& environment,
                int timeoutMs, std::string& why);

    void Navigate(const std::string& url) override;
    void LoadHtml(const std::string& html) override;
    void SetPageWidth(int width) override;
    void SetPageHeight(int height) override;
    void SetSilent(bool silent) override;
    DocumentId TopDocument() const override { return m_bridge.TopDocument(); }
    bool InstallUiHandler(DocumentId document, DocHostUiHandler& handler) override;
    ScriptCallResult CallFunction(DocumentId document, const std::string& name,
                                  const std::vector<std::string>& arguments) override;
    ScriptCallResult PostFunction(DocumentId document, const std::string& name,
                                  const std::vector<std::string>& arguments) override;
    bool HasScript(DocumentId document) const override { return m_bridge.HasScript(document); }
    void SetDefaultUiHandler(DocHostUiHandler* handler) override;
    void SetRedraw(bool on) override;

    // Clears the engine's cache (disk and memory) of this view's profile.
    void ClearCache();

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool StartController(webview2::ICoreWebView2Environment& environment, int timeoutMs, std::string& why);
    bool Configure(std::string& why);
    void RegisterEvents();
    void OnNavigationStarting(webview2::ICoreWebView2NavigationStartingEventArgs* args, bool frame);
    void OnContentLoading(webview2::ICoreWebView2ContentLoadingEventArgs* args);
    void OnNavigationCompleted(webview2::ICoreWebView2NavigationCompletedEventArgs* args);
    void OnProcessFailed(webview2::ICoreWebView2ProcessFailedEventArgs* args);
    void OnNewWindowRequested(webview2::ICoreWebView2NewWindowRequestedEventArgs* args);
    void OnAcceleratorKey(webview2::ICoreWebView2AcceleratorKeyPressedEventArgs* args);
    void OnPageInput(const WebView2BridgeChannel::PageInput& input);
    void SyncExternalScript();
    void ApplyHostFlags(DocHostUiHandler& handler);
    void UpdateBounds();
    std::string SourceOf() const;

    platform::WebViewEvents& m_events;
    Win32TextCodec m_codec;
    WebView2BridgeChannel m_channel;
    bridge::PageBridge m_bridge;
    ComPtr<webview2::ICoreWebView2Controller> m_controller;
    ComPtr<webview2::ICoreWebView2> m_webview;
    ComPtr<webview2::ICoreWebView2Settings> m_settings;
    WebView2EventRegistrations m_registrations;
    DocHostUiHandler* m_defaultHandler = nullptr;
    bool m_redraw = true;
    bool m_noScrollBars = false;
    // The navigation of the host's own page (LoadHtml) asks nobody and is
    // "about:blank"; those the host cancelled end without a failure.
    bool m_ownPageStarting = false;
    std::uint64_t m_ownPage = 0;
    std::set<std::uint64_t> m_cancelled;
    std::string m_startedUrl;  // the address of the top navigation under way
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace platform::win32
