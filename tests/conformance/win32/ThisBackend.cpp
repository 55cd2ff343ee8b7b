/*
 * Runs the boundary suite on Win32Ui, once as it is and once with its pages on WebView2. Both
 * backends share PostKey, which only queues the key; it is handled when RunUntil turns the Ui's
 * message loop.
 */
#include "ThisBackend.h"

#include "platform/win32/BaseWindow.h"
#include "platform/win32/webview2/WebView2WebView.h"

namespace conformance {

namespace {

// The key message the system queues for the focused window.
void PostKey(platform::Window& focus, int key) {
    focus.SetFocus();
    auto* window = dynamic_cast<platform::win32::BaseWindow*>(&focus);
    // Posted, not sent: a sent message would go straight to the window procedure, past the loop's
    // pre-translation. The 1 in lParam is a repeat count of one.
    if (window && window->Hwnd()) ::PostMessageW(window->Hwnd(), WM_KEYDOWN, static_cast<WPARAM>(key), 1);
}

std::string TempFolder() {
    char folder[MAX_PATH] = {};
    const DWORD length = ::GetTempPathA(MAX_PATH, folder);
    // A result of MAX_PATH or more is the size needed, not a length written. The path ends in a
    // backslash, so the name is appended directly.
    return length > 0 && length < MAX_PATH ? std::string(folder, length) + "conformance-webview2" : std::string();
}

}  // namespace

void ThisBackend::PressKey(platform::Window& focus, int key) { PostKey(focus, key); }

WebView2Backend::WebView2Backend() : m_ui(::GetModuleHandleW(nullptr)) {
    const std::string folder = TempFolder();
    ::CreateDirectoryA(folder.c_str(), nullptr);
    m_ui.SetWebEngine(platform::WebEngine::Edge, folder);
    // Asked only after SetWebEngine; the text makes the page case skip while the others still run.
    if (!m_ui.UsesWebView2()) m_whyNoPages = "no WebView2 runtime started for this run (the client's log says why)";
}

void WebView2Backend::PressKey(platform::Window& focus, int key) { PostKey(focus, key); }

// The host's own page (LoadHtml): the engine tells of its document as of any other.
platform::DocumentId WebView2Backend::LoadPage(platform::WebView& view, const std::string& function) {
    if (!dynamic_cast<platform::win32::WebView2WebView*>(&view)) return platform::kNoDocument;
    const platform::DocumentId before = view.TopDocument();
    view.LoadHtml("<!doctype html><script>function " + function + "() { return 1; }</script>");
    RunUntil([&] { return view.TopDocument() != before && view.HasScript(view.TopDocument()); });
    const platform::DocumentId loaded = view.TopDocument();
    return loaded != before && view.HasScript(loaded) ? loaded : platform::kNoDocument;
}

}  // namespace conformance
