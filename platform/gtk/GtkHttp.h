#pragma once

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
};

}  // namespace platform::gtk
