#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace gtktest {

// A TCP server on 127.0.0.1 at a free port that answers with bytes of the
// test's choosing, for answers no HTTP library would send (endless interim
// answers, broken headers, a body shorter than its length). Connections are
// served one after the other on the server's thread: each request is read to
// the end of its headers, then handed to the answer.
class RawLoopbackServer {
public:
    // Sends to the client; false once the client has gone or the server stops.
    class Connection {
    public:
        Connection(int socket, const std::atomic<bool>& stopping) : m_socket(socket), m_stopping(stopping) {}
        bool Send(const std::string& bytes);
        bool Stopping() const { return m_stopping.load(); }

    private:
        int m_socket;
        const std::atomic<bool>& m_stopping;
    };
    using Answer = std::function<void(Connection&)>;

    explicit RawLoopbackServer(Answer answer) : m_answer(std::move(answer)) {}
    ~RawLoopbackServer() { Stop(); }
    RawLoopbackServer(const RawLoopbackServer&) = delete;
    RawLoopbackServer& operator=(const RawLoopbackServer&) = delete;

    bool Start();
    // Ends the answer under way (its sends fail) and closes its connection.
    void Stop();
    std::string Url(const std::string& path) const;
    int Requests() const { return m_requests.load(); }

private:
    void Serve();
    void Reply(int socket);

    Answer m_answer;
    int m_listener = -1;
    int m_port = -1;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};

}  // namespace gtktest
