#include "LoopbackServer.h"

#include <chrono>

namespace gtktest {

LoopbackServer::~LoopbackServer() {
    m_server.stop();
    if (m_thread.joinable()) m_thread.join();
}

bool LoopbackServer::Start() {
    m_server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string target = request.path;
        if (!request.params.empty()) {
            std::string query;
            for (const auto& [name, value] : request.params) query += (query.empty() ? "?" : "&") + name + "=" + value;
            target += query;
        }
        m_requests.push_back({target, request.headers});
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // One request per connection: a client that keeps its connections open
    // (the web engine does) would otherwise hold stop() for the keep-alive time.
    m_server.set_keep_alive_max_count(1);
    m_port = m_server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0) return false;
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // stop() only ends a server that already runs.
    for (int i = 0; i < 5000 && !m_server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return m_server.is_running();
}

std::string LoopbackServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<LoopbackServer::Request> LoopbackServer::Requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

bool LoopbackServer::WasRequested(const std::string& path) const {
    for (const Request& request : Requests()) {
        if (request.path == path) return true;
    }
    return false;
}

}  // namespace gtktest
