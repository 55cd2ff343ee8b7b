#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

struct HttpRequest {
    std::string url;
    std::string userAgent;     // empty: the library's default
    bool reload = false;       // bypass any cache
    int connectTimeoutMs = 0;  // 0: the library's default
    int totalTimeoutMs = 0;    // 0: none beyond the library's own
};

// An open HTTP GET: the status is known, the body is read in pieces.
class HttpConnection {
public:
    virtual ~HttpConnection() = default;
    // false: the status could not be read.
    virtual bool QueryStatus(int& status) = 0;
    // Bytes read (0 at the end of the body), or -1 on an internet error.
    virtual long Read(std::uint8_t* buffer, std::size_t size) = 0;
};

// Any thread; a connection is used by one thread at a time.
class Http {
public:
    virtual ~Http() = default;
    // null: an internet error (bad address, no connection, time-out).
    virtual std::unique_ptr<HttpConnection> OpenUrl(const HttpRequest& request) = 0;
};

}  // namespace platform
