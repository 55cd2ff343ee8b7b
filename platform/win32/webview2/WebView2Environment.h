#pragma once

#include "platform/win32/Win32Api.h"

#include <functional>
#include <memory>
#include <string>

#include "platform/win32/webview2/WebView2Abi.h"
#include "platform/win32/webview2/WebView2Runtime.h"

namespace platform::win32 {

// The WebView2 environment of this process: the runtime's library, loaded from
// the runtime's folder, asked for an environment whose data lives in the game's
// own folder. The runtime answers later, on this (the user-interface) thread,
// through the message loop.
class WebView2Environment {
public:
    struct Options {
        std::wstring userDataFolder;
        bool gpu = true;  // false: the engine draws without the GPU
    };
    // ok false: why says what failed, for the log.
    using Done = std::function<void(bool ok, const std::string& why)>;

    WebView2Environment();
    ~WebView2Environment();
    WebView2Environment(const WebView2Environment&) = delete;
    WebView2Environment& operator=(const WebView2Environment&) = delete;

    // false when creation could not start (why set, done never called).
    bool Start(const WebView2Runtime& runtime, const Options& options, Done done, std::string& why);
    // Null until done reported success.
    webview2::ICoreWebView2Environment* Get() const;
    // The engine's version as the runtime tells it ("120.0.2210.91"), for the log.
    std::string BrowserVersion() const;

    struct Pending;

private:
    std::shared_ptr<Pending> m_pending;
};

// "0x80004005" for the log.
std::string HresultText(HRESULT hr);

}  // namespace platform::win32
