/*
 * Serves scripted answers over plain sockets: Start opens the listener and a thread, and the
 * thread accepts one client at a time, reads its headers and lets the answer callback write. The
 * waits for a client, for input and for room to send share one polling helper that watches the
 * stop flag. An answer that loops without sending has to look at Stopping() itself, because Stop()
 * waits for the thread.
 */
#include "RawLoopbackServer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace gtktest {

namespace {
constexpr int kPollMs = 20;
constexpr std::size_t kMaxRequestBytes = 64 * 1024;

// Waits for the socket to be ready for `events`; false when the server stops first.
bool Ready(int socket, short events, const std::atomic<bool>& stopping) {
    while (!stopping.load()) {
        pollfd entry{socket, events, 0};
        const int ready = poll(&entry, 1, kPollMs);
        if (ready < 0) return false;
        // A hang-up or socket error counts as ready too; the call that follows reports it.
        if (ready > 0) return true;
    }
    return false;
}
}  // namespace

bool RawLoopbackServer::Connection::Send(const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        if (!Ready(m_socket, POLLOUT, m_stopping)) return false;
        // Without MSG_NOSIGNAL, a client that has gone would raise SIGPIPE and end the test
        // process.
        const ssize_t count = send(m_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0) return false;
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

bool RawLoopbackServer::Start() {
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listener, 8) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return false;
    }
    // The zeroed address asked for port 0, so the system picked one and getsockname wrote it back.
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
    return true;
}

void RawLoopbackServer::Stop() {
    m_stopping = true;
    // Joined before the close, so Serve() never polls a closed descriptor.
    if (m_thread.joinable()) m_thread.join();
    if (m_listener >= 0) close(m_listener);
    m_listener = -1;
}

std::string RawLoopbackServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void RawLoopbackServer::Serve() {
    while (Ready(m_listener, POLLIN, m_stopping)) {
        const int socket = accept(m_listener, nullptr, nullptr);
        if (socket < 0) continue;
        Reply(socket);
        close(socket);
    }
}

void RawLoopbackServer::Reply(int socket) {
    std::string request;
    char piece[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequestBytes) {
        if (!Ready(socket, POLLIN, m_stopping)) return;
        const ssize_t count = recv(socket, piece, sizeof piece, 0);
        if (count <= 0) return;
        request.append(piece, static_cast<std::size_t>(count));
    }
    ++m_requests;
    Connection connection(socket, m_stopping);
    m_answer(connection);
}

}  // namespace gtktest
