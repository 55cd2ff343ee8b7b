#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

struct DemoPlatformOptions {
    std::string bindAddress = "127.0.0.1";  // an IPv4 loopback address, nothing else
    std::string updateDir;                  // files served under /update/; empty: none
    std::string versionText;                // /update/version.txt when updateDir has none
    std::string userName = "演示玩家";
    std::string signKey = "demo-sign-key";  // the demo skin's "sign"
    bool gmNamesOnLoad = true;              // the GM chat page calls getGsName as it loads
    // The signed services take each request and never answer it: a platform
    // whose services hang, for the client's tests.
    bool silentServices = false;
};

// The local stand-in for the game platform: login, game and GM chat pages, the
// signed services and the update files. Serves on a thread of its own.
class DemoPlatform {
public:
    // Receives one line per request, without the line end; calls are serialised.
    using LogSink = std::function<void(const std::string& line)>;

    DemoPlatform(DemoPlatformOptions options, LogSink log);
    ~DemoPlatform();
    DemoPlatform(const DemoPlatform&) = delete;
    DemoPlatform& operator=(const DemoPlatform&) = delete;

    // Binds the port (0: any free one) and starts serving; false when the
    // address is not loopback, the port is taken or the platform already runs.
    bool Start(int port);
    void Stop();
    int Port() const { return m_port; }
    // "http://127.0.0.1:18765"
    std::string Origin() const;

private:
    void AddRoutes();
    void Log(const std::string& line);
    // Holds a request unanswered until Stop, or for a bound far beyond any
    // client's time-out, so that hanging requests cannot keep every worker.
    void StaySilent();

    DemoPlatformOptions m_options;
    LogSink m_log;
    std::mutex m_logMutex;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::atomic<bool> m_loopEnded{false};
    int m_port = 0;
    std::mutex m_silenceMutex;
    std::condition_variable m_silenceEnd;
    bool m_stopping = false;
};

// True for a dotted IPv4 address in 127.0.0.0/8.
bool IsLoopbackAddress(const std::string& address);
