#pragma once

#include <httplib.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gtktest {

// An HTTP server on 127.0.0.1 at a free port, in its own thread, that records
// every request before it is answered. Routes go on Routes() before Start().
class LoopbackServer {
public:
    struct Request {
        std::string path;  // with the query, as sent
        httplib::Headers headers;
    };

    LoopbackServer() = default;
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& Routes() { return m_server; }
    bool Start();
    int Port() const { return m_port; }
    std::string Url(const std::string& path) const;

    std::vector<Request> Requests() const;
    bool WasRequested(const std::string& path) const;

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = -1;
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
};

}  // namespace gtktest
