/*
 * Runs a small HTTP server on a loopback address and answers with demo pages, a signed JSON
 * service and update files. Start binds the port, registers the routes and hands the accept loop
 * to a thread of its own, while Stop wakes any held requests, ends the loop and joins that thread.
 * Handlers run on the server's worker threads and read the options, which stay unchanged after
 * construction. The logger turns requests into single lines for the caller's sink, with a mutex
 * keeping the lines apart. A non-null m_server marks the platform as started.
 */
#include "tools/demo-platform/DemoPlatform.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "base/Escape.h"
#include "tools/demo-platform/DemoPages.h"
#include "tools/demo-platform/PlatformApi.h"

namespace {

const char* const kHtml = "text/html; charset=utf-8";
// Carries a service's verdict from its handler to the request log.
const char* const kVerdictHeader = "X-Demo-Check";
// Far beyond any client's time-out.
constexpr std::chrono::seconds kSilenceLimit{30};

// Control bytes would break the one-line log; they are shown as \xNN.
std::string Printable(const std::string& text) {
    // The backslash is escaped too, so a literal \x0A typed into a request cannot be mistaken for
    // an escaped line feed. Bytes from 0x80 up pass the test, which keeps UTF-8 text readable.
    return EscapeBytes(text, "\\x", [](unsigned char byte) { return byte >= 0x20 && byte != 0x7F && byte != '\\'; });
}

// One path segment of plain characters: nothing can leave the update folder.
bool IsPlainFileName(const std::string& name) {
    // Refusing a leading dot rules out "." and ".." as well as hidden files; dots further in, as
    // in version.txt, are accepted.
    if (name.empty() || name.size() > 128 || name[0] == '.') return false;
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

bool ReadRegularFile(const std::string& path, std::string& content) {
    struct stat info {};
    // Opening a directory as a stream can succeed on some systems, so the type is checked first.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream buffer;
    buffer << file.rdbuf();
    content = buffer.str();
    // An empty file counts as read: inserting nothing sets the fail bit on buffer, not the bad bit
    // on file, so the result is true with empty content.
    return !file.bad();
}

void ServePage(httplib::Server& server, const char* path, std::string (*page)()) {
    // The page function is called anew for each request; being a plain function pointer, it can
    // carry no options.
    server.Get(path, [page](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-cache");
        res.set_content(page(), kHtml);
    });
}

}  // namespace

bool IsLoopbackAddress(const std::string& address) {
    in_addr parsed{};
    // inet_pton takes numeric dotted addresses only, so "localhost" and "::1" give false.
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) return false;
    return (ntohl(parsed.s_addr) >> 24) == 127;
}

DemoPlatform::DemoPlatform(DemoPlatformOptions options, LogSink log)
    : m_options(std::move(options)), m_log(std::move(log)) {}

// Destroying a std::thread that is still joinable would terminate the process.
DemoPlatform::~DemoPlatform() { Stop(); }

std::string DemoPlatform::Origin() const { return "http://" + m_options.bindAddress + ":" + std::to_string(m_port); }

void DemoPlatform::Log(const std::string& line) {
    if (!m_log) return;
    // The sink runs with the lock held, so it must not lead back into Log.
    const std::lock_guard<std::mutex> lock(m_logMutex);
    m_log(line);
}

bool DemoPlatform::Start(int port) {
    if (m_server || port < 0 || port > 65535 || !IsLoopbackAddress(m_options.bindAddress)) return false;
    m_server = std::make_unique<httplib::Server>();
    // Routes are in place before the port is bound, so no request can meet a half-built table.
    AddRoutes();
    if (port == 0) {
        m_port = m_server->bind_to_any_port(m_options.bindAddress);
    } else if (m_server->bind_to_port(m_options.bindAddress.c_str(), port)) {
        m_port = port;
    } else {
        m_port = -1;
    }
    if (m_port <= 0) {
        m_server.reset();
        m_port = 0;
        return false;
    }
    // An earlier run leaves this true, which would end the wait below before the new loop is up.
    m_loopEnded = false;
    {
        const std::lock_guard<std::mutex> lock(m_silenceMutex);
        m_stopping = false;
    }
    m_thread = std::thread([this] {
        m_server->listen_after_bind();
        m_loopEnded = true;
    });
    // A stop before the loop runs would be lost and leave it running.
    while (!m_server->is_running() && !m_loopEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// Does nothing when not started, so the destructor may follow an explicit call. It must not be
// called from a handler or the log sink, since the join would then wait for its own caller.
void DemoPlatform::Stop() {
    if (!m_server) return;
    // The server's stop waits for the handlers, silent ones included.
    {
        // Setting the flag under the mutex prevents a lost wake-up: a handler cannot test it, find
        // it false and fall asleep after the notification has gone out.
        const std::lock_guard<std::mutex> lock(m_silenceMutex);
        m_stopping = true;
    }
    m_silenceEnd.notify_all();
    m_server->stop();
    // The thread uses m_server until its loop returns, so the join has to come before the reset.
    if (m_thread.joinable()) m_thread.join();
    m_server.reset();
}

void DemoPlatform::StaySilent() {
    std::unique_lock<std::mutex> lock(m_silenceMutex);
    // The wait releases the mutex, so several requests can be held at once. The predicate covers
    // spurious wake-ups and returns at once if Stop has already set the flag.
    m_silenceEnd.wait_for(lock, kSilenceLimit, [this] { return m_stopping; });
}

void DemoPlatform::AddRoutes() {
    httplib::Server& server = *m_server;
    // Quick restarts, but no second instance on a port in use (the library's
    // default would share it).
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // An idle connection holds a worker, and Stop waits for every worker.
    server.set_keep_alive_timeout(1);

    server.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        std::string line = Printable(req.method) + " " + Printable(req.target) + " " + std::to_string(res.status);
        if (res.has_header(kVerdictHeader)) line += " " + res.get_header_value(kVerdictHeader);
        Log(line);
    });
    // Called for error statuses; a 404 set by the update route gets this page as well, while the
    // 503 of a silent service keeps its empty body.
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.status == 404) res.set_content(DemoPages::NotFound(), kHtml);
    });

    server.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/login"); });
    // The game page reports every call it receives here: the log line is the record.
    server.Get("/echo", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    ServePage(server, "/login", DemoPages::Login);
    ServePage(server, "/game/enter", DemoPages::Game);
    ServePage(server, "/game/frame", DemoPages::GameFrame);
    ServePage(server, "/game/modern", DemoPages::Modern);
    // Not served through ServePage because the page depends on an option.
    server.Get("/gm", [this](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-cache");
        res.set_content(DemoPages::GmChat(m_options.gmNamesOnLoad), kHtml);
    });
    ServePage(server, "/news", DemoPages::News);
    ServePage(server, "/register", DemoPages::Register);
    ServePage(server, "/support", DemoPages::Support);

    // The login form without script: the same address the script goes to.
    server.Post("/login", [](const httplib::Request& req, httplib::Response& res) {
        // A missing parameter reads as empty, so absent and blank fields get the same default: an
        // empty form leads to skey=1 and uid=demo.
        std::string user = req.get_param_value("uid");
        if (user.empty()) user = "demo";
        std::string skey = req.get_param_value("skey");
        if (skey.empty()) skey = "1";
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        // Status 303 makes the browser follow with a GET, the method the game page is registered
        // for.
        res.set_redirect("/game/enter?skey=" + EncodeQueryValue(skey) + "&uid=" + EncodeQueryValue(user) +
                             "&t=" + std::to_string(now.count()),
                         303);
    });

    server.Get("/api/platform", [this](const httplib::Request& req, httplib::Response& res) {
        if (m_options.silentServices) {
            // Logged as it starts: the normal line comes only once the silence ends.
            Log(Printable(req.method) + " " + Printable(req.target) + " silent");
            StaySilent();
            res.status = 503;
            return;
        }
        PlatformQuery query;
        query.platform = req.get_param_value("platform");
        query.gkey = req.get_param_value("gkey");
        query.skey = req.get_param_value("skey");
        query.type = req.get_param_value("type");
        query.sign = req.get_param_value("sign");
        // Origin reads m_port without a lock; Start sets it before the serving thread exists.
        const PlatformReply reply = AnswerPlatform(query, m_options.signKey, m_options.userName, Origin());
        res.set_header(kVerdictHeader, reply.verdict);
        res.set_content(reply.json, "application/json; charset=utf-8");
    });

    server.Get(R"(/update/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        std::string content;
        // The name is checked before it is joined to the folder, and the short circuit keeps a
        // refused name from reaching the disk.
        const bool found = !m_options.updateDir.empty() && IsPlainFileName(name) &&
                           ReadRegularFile(m_options.updateDir + "/" + name, content);
        if (found) {
            res.set_content(content, name == "version.txt" ? "text/plain" : "application/octet-stream");
        } else if (name == "version.txt" && !m_options.versionText.empty()) {
            res.set_content(m_options.versionText + "\r\n", "text/plain");
        } else {
            res.status = 404;
        }
        res.set_header("Cache-Control", "no-store");
    });
}
