#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/win32/webview2/WebView2Abi.h"

namespace platform::win32 {

// Handlers given to the runtime's add_ calls, taken back together (the
// runtime then calls none of them again).
class WebView2EventRegistrations {
public:
    using Add = std::function<HRESULT(webview2::EventRegistrationToken*)>;
    using Remove = std::function<void(webview2::EventRegistrationToken)>;

    WebView2EventRegistrations() = default;
    ~WebView2EventRegistrations() { RemoveAll(); }
    WebView2EventRegistrations(const WebView2EventRegistrations&) = delete;
    WebView2EventRegistrations& operator=(const WebView2EventRegistrations&) = delete;

    // add registers a handler and writes its token; remove takes it back.
    bool Register(const Add& add, Remove remove) {
        webview2::EventRegistrationToken token{};
        if (FAILED(add(&token))) return false;
        m_registered.emplace_back(token, std::move(remove));
        return true;
    }

    void RemoveAll() {
        std::vector<std::pair<webview2::EventRegistrationToken, Remove>> registered;
        registered.swap(m_registered);
        for (auto& entry : registered) entry.second(entry.first);
    }

private:
    std::vector<std::pair<webview2::EventRegistrationToken, Remove>> m_registered;
};

}  // namespace platform::win32
