#pragma once

#include <functional>

#include "platform/Http.h"

namespace platform::gtk {

// HTTP GET with libsoup, driven from the caller's thread: OpenUrl returns once
// the final response's status is known (redirects are followed, http and https
// only, at most kMaxRedirects of them); Read pulls the body a piece at a time
// as the caller takes it. Requests bypass caches along the way when told to
// reload. Each connection has its own session and main context, so requests
// on several threads never share state, nor touch the UI thread's loop.
class GtkHttp : public platform::Http {
public:
    static constexpr int kMaxRedirects = 10;
    std::unique_ptr<platform::HttpConnection> OpenUrl(const platform::HttpRequest& request) override;
    // Asked at least every 250 ms while a transfer waits: true ends it as an
    // internet error, so that a worker waiting on a silent server lets the
    // program end.
    void SetStopCheck(std::function<bool()> stopRequested) { m_stopRequested = std::move(stopRequested); }

private:
    std::function<bool()> m_stopRequested;
};

}  // namespace platform::gtk
