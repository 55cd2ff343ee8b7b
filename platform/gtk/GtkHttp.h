#pragma once

#include <functional>

#include "platform/Http.h"

namespace platform::gtk {

// HTTP GET with libcurl's multi interface, driven from the caller's thread:
// OpenUrl returns once the final response's status is known (redirects are
// followed, http and https only, at most kMaxRedirects of them); Read pulls the
// body, pausing the transfer while the caller's share is not taken. Requests
// bypass caches along the way when told to reload. StartNetworking (the
// System's) initialises libcurl before the first request.
class GtkHttp : public platform::Http {
public:
    static constexpr long kMaxRedirects = 10;
    std::unique_ptr<platform::HttpConnection> OpenUrl(const platform::HttpRequest& request) override;
    // Asked between steps of every transfer: true ends it as an internet error,
    // so that a worker waiting on a silent server lets the program end.
    void SetStopCheck(std::function<bool()> stopRequested) { m_stopRequested = std::move(stopRequested); }

private:
    std::function<bool()> m_stopRequested;
};

}  // namespace platform::gtk
