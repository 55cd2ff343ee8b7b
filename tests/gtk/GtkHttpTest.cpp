#include "platform/gtk/GtkHttp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <gio/gio.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "LoopbackServer.h"
#include "RawLoopbackServer.h"
#include "support/TestFiles.h"

namespace {

using gtktest::LoopbackServer;
using gtktest::RawLoopbackServer;

// "hello world", gzipped.
const std::string kGzipBody(
    "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xcb\x48\xcd\xc9\xc9\x57\x28\xcf\x2f\xca\x49\x01\x00\x85\x11\x4a"
    "\x0d\x0b\x00\x00\x00",
    31);

std::string Repeated(const std::string& text, std::size_t times) {
    std::string all;
    for (std::size_t n = 0; n < times; ++n) all += text;
    return all;
}

// A port nobody listens on: bound, never listened, then closed.
int UnusedPort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    close(probe);
    return ntohs(address.sin_port);
}

bool Accepts(int port) {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return connected;
}

// openssl's test server on loopback with a certificate of its own making,
// which nobody vouches for.
class SelfSignedTlsServer {
public:
    bool Start() {
        const std::string key = m_folder.File("key.pem");
        const std::string certificate = m_folder.File("certificate.pem");
        const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                                 "-addext subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + certificate +
                                 " >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) return false;
        m_port = UnusedPort();
        const std::string accept = "127.0.0.1:" + std::to_string(m_port);
        const char* argv[] = {"openssl", "s_server", "-quiet", "-www", "-accept", accept.c_str(),
                              "-cert", certificate.c_str(), "-key", key.c_str(), nullptr};
        if (posix_spawnp(&m_pid, "openssl", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
        for (int i = 0; i < 500 && !Accepts(m_port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Accepts(m_port);
    }
    ~SelfSignedTlsServer() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    std::string Url() const { return "https://127.0.0.1:" + std::to_string(m_port) + "/"; }

private:
    TempDir m_folder;
    pid_t m_pid = 0;
    int m_port = 0;
};

// Runs step on another thread; false when it had not ended after a bound far
// beyond any loopback transfer (release then lets it end).
bool FinishesBeforeRelease(const std::function<void()>& step, const std::function<void()>& release) {
    auto done = std::async(std::launch::async, step);
    const bool finished = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    release();
    done.wait();
    return finished;
}

// Holds stalling handlers until the test ends, so that the server can stop.
class Gate {
public:
    void Wait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

std::string Pattern(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return text;
}

class GtkHttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& routes = server.Routes();
        routes.Get("/hello", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("hello world", "text/plain");
        });
        routes.Get("/target", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(request.target, "text/plain");
        });
        routes.Get("/old", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/hello");
        });
        routes.Get("/to-missing", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/missing");
        });
        routes.Get("/loop", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/loop");
        });
        routes.Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("file:///etc/passwd");
        });
        routes.Get("/to-ftp", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("ftp://127.0.0.1/file");
        });
        routes.Get("/to-data", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("data:text/plain,hello");
        });
        routes.Get("/to-other", [this](const httplib::Request&, httplib::Response& response) {
            response.set_redirect(other.Url("/hello"));
        });
        routes.Get("/gzip", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("Content-Encoding", "gzip");
            response.set_content(kGzipBody, "text/plain");
        });
        // /chain/N takes N redirects to reach the text.
        routes.Get(R"(/chain/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            const int left = std::stoi(request.matches[1]);
            if (left == 0) {
                response.set_content("hello world", "text/plain");
            } else {
                response.set_redirect("/chain/" + std::to_string(left - 1));
            }
        });
        // A redirect whose own body never ends.
        routes.Get("/stalled-redirect", [this](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/hello");
            response.set_chunked_content_provider("text/plain", [this](std::size_t offset, httplib::DataSink& sink) {
                if (offset == 0) return sink.write("moved", 5);
                gate.Wait();
                sink.done();
                return true;
            });
        });
        routes.Get("/big", [this](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("application/octet-stream",
                                                  [this](std::size_t offset, httplib::DataSink& sink) {
                                                      const std::size_t piece = std::min<std::size_t>(
                                                          65536, bigBody.size() - offset);
                                                      if (piece == 0) {
                                                          sink.done();
                                                          return true;
                                                      }
                                                      return sink.write(bigBody.data() + offset, piece);
                                                  });
        });
        routes.Get("/slow-status", [this](const httplib::Request&, httplib::Response& response) {
            gate.Wait();
            response.set_content("late", "text/plain");
        });
        routes.Get("/stalled-body", [this](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("text/plain", [this](std::size_t offset, httplib::DataSink& sink) {
                if (offset == 0) return sink.write("first", 5);
                gate.Wait();
                sink.done();
                return true;
            });
        });
        ASSERT_TRUE(server.Start());
        other.Routes().Get("/hello", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("elsewhere", "text/plain");
        });
        ASSERT_TRUE(other.Start());
    }

    void TearDown() override { gate.Open(); }

    // The whole body in reads of the downloader's piece size; -1 on an error.
    static long ReadAll(platform::HttpConnection& connection, std::string& body) {
        std::uint8_t piece[1023];
        for (;;) {
            const long count = connection.Read(piece, sizeof piece);
            if (count <= 0) return count;
            body.append(reinterpret_cast<const char*>(piece), static_cast<std::size_t>(count));
        }
    }

    // Runs step on another thread; false when it still waited on the gate
    // after a bound far beyond any loopback transfer (the gate then opens).
    bool FinishesWhileGateShut(const std::function<void()>& step) {
        return FinishesBeforeRelease(step, [this] { gate.Open(); });
    }

    std::string RefusedUrl(const std::string& scheme) {
        return scheme + "://127.0.0.1:" + std::to_string(UnusedPort()) + "/";
    }

    platform::HttpRequest Request(const std::string& path) {
        platform::HttpRequest request;
        request.url = server.Url(path);
        request.connectTimeoutMs = 5000;
        request.totalTimeoutMs = 20000;
        return request;
    }

    // The stalled body's first piece ("first") read, the rest held back by
    // the gate, with no time-out of its own.
    std::unique_ptr<platform::HttpConnection> OpenStalledAfterFirstPiece() {
        platform::HttpRequest stalled = Request("/stalled-body");
        stalled.totalTimeoutMs = 0;
        auto connection = http.OpenUrl(stalled);
        std::uint8_t piece[16];
        if (!connection || connection->Read(piece, sizeof piece) != 5) ADD_FAILURE() << "no first piece";
        return connection;
    }

    Gate gate;
    std::string bigBody = Pattern(3 * 1024 * 1024 + 17);
    LoopbackServer server;
    LoopbackServer other;  // another origin, for redirects
    platform::gtk::GtkHttp http;
};

TEST_F(GtkHttpTest, StatusAndBodyOfFinalResponse) {
    struct Case {
        const char* path;
        int status;
        const char* body;
    };
    const Case cases[] = {
        {"/hello", 200, "hello world"},
        {"/old", 200, "hello world"},       // a redirect is followed
        {"/missing", 404, nullptr},         // an HTTP error is a status, not an internet error
        {"/to-missing", 404, nullptr},
        {"/to-other", 200, "elsewhere"},    // to another origin, as browsers do
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto connection = http.OpenUrl(Request(c.path));
        ASSERT_NE(connection, nullptr);
        int status = 0;
        ASSERT_TRUE(connection->QueryStatus(status));
        EXPECT_EQ(status, c.status);
        std::string body;
        EXPECT_EQ(ReadAll(*connection, body), 0);
        if (c.body) {
            EXPECT_EQ(body, c.body);
        }
        EXPECT_EQ(connection->Read(nullptr, 0), 0);
    }
}

// Addresses come from skins: what other HTTP stacks send is sent, escaped
// where it must be, never refused.
TEST_F(GtkHttpTest, LooseAddressesAreSentNotRefused) {
    struct Case {
        const char* query;
        const char* sent;
    };
    const Case cases[] = {
        {"?name=\xe4\xb8\xad b", "?name=%E4%B8%AD%20b"},
        {"?rate=5%&sig=%2F%3D", "?rate=5%&sig=%2F%3D"},
        {"?a=x|y{z}", "?a=x|y{z}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        auto connection = http.OpenUrl(Request(std::string("/target") + c.query));
        ASSERT_NE(connection, nullptr);
        std::string body;
        EXPECT_EQ(ReadAll(*connection, body), 0);
        EXPECT_EQ(body, std::string("/target") + c.sent);
    }
}

TEST_F(GtkHttpTest, LargeBodyArrivesWholeThroughSmallReads) {
    auto connection = http.OpenUrl(Request("/big"));
    ASSERT_NE(connection, nullptr);
    std::string body;
    ASSERT_EQ(ReadAll(*connection, body), 0);
    EXPECT_EQ(body.size(), bigBody.size());
    EXPECT_TRUE(body == bigBody);
}

TEST_F(GtkHttpTest, SendsUserAgentAndNoCacheOnReload) {
    platform::HttpRequest request = Request("/hello");
    request.userAgent = "Launcher";
    request.reload = true;
    ASSERT_NE(http.OpenUrl(request), nullptr);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& headers = requests[0].headers;
    auto header = [&](const char* name) {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    };
    EXPECT_EQ(header("User-Agent"), "Launcher");
    EXPECT_EQ(header("Cache-Control"), "no-cache");
    EXPECT_EQ(header("Pragma"), "no-cache");
}

TEST_F(GtkHttpTest, InternetErrorsGiveNoConnection) {
    const std::string addresses[] = {
        RefusedUrl("http"),
        RefusedUrl("https"),
        server.Url("/loop"),       // endless redirects
        server.Url("/to-file"),    // redirects leave HTTP only for HTTPS
        server.Url("/to-ftp"),
        server.Url("/to-data"),
        "file:///etc/passwd",      // no other schemes at all
        "not an address",
        "",
    };
    for (const std::string& url : addresses) {
        SCOPED_TRACE(url);
        platform::HttpRequest request;
        request.url = url;
        request.connectTimeoutMs = 5000;
        EXPECT_EQ(http.OpenUrl(request), nullptr);
    }
}

TEST_F(GtkHttpTest, RedirectsAreFollowedUpToTheLimit) {
    const int limit = platform::gtk::GtkHttp::kMaxRedirects;
    auto connection = http.OpenUrl(Request("/chain/" + std::to_string(limit)));
    ASSERT_NE(connection, nullptr);
    std::string body;
    EXPECT_EQ(ReadAll(*connection, body), 0);
    EXPECT_EQ(body, "hello world");
    EXPECT_EQ(http.OpenUrl(Request("/chain/" + std::to_string(limit + 1))), nullptr);
}

// A redirect's body is not read to its end: a server could send one without end.
TEST_F(GtkHttpTest, ARedirectsBodyIsNotWaitedFor) {
    platform::HttpRequest redirected = Request("/stalled-redirect");
    redirected.totalTimeoutMs = 0;
    EXPECT_TRUE(FinishesWhileGateShut([&] {
        auto connection = http.OpenUrl(redirected);
        ASSERT_NE(connection, nullptr);
        std::string body;
        EXPECT_EQ(ReadAll(*connection, body), 0);
        EXPECT_EQ(body, "hello world");
    }));
}

// Nor is the rest of a body the caller no longer wants.
TEST_F(GtkHttpTest, AnAbandonedBodyIsNotWaitedFor) {
    auto connection = OpenStalledAfterFirstPiece();
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(FinishesWhileGateShut([&] { connection.reset(); }));
}

// Workers request at once, each on its own thread; a connection may move to
// another thread between calls.
TEST_F(GtkHttpTest, RequestsOnSeveralThreadsAtOnce) {
    auto stalled = OpenStalledAfterFirstPiece();
    ASSERT_NE(stalled, nullptr);
    std::uint8_t piece[16];
    std::string bodies[2];
    std::thread workers[2];
    for (int i = 0; i < 2; ++i) {
        workers[i] = std::thread([this, &body = bodies[i]] {
            auto connection = http.OpenUrl(Request("/big"));
            if (connection) ReadAll(*connection, body);
        });
    }
    for (std::thread& worker : workers) worker.join();
    for (const std::string& body : bodies) EXPECT_TRUE(body == bigBody);

    gate.Open();
    std::thread([&stalled, &piece] { EXPECT_EQ(stalled->Read(piece, sizeof piece), 0); }).join();
}

TEST_F(GtkHttpTest, TimeOutBeforeStatusGivesNoConnection) {
    platform::HttpRequest request = Request("/slow-status");
    request.totalTimeoutMs = 300;
    EXPECT_EQ(http.OpenUrl(request), nullptr);
}

TEST_F(GtkHttpTest, TimeOutInBodyFailsTheRead) {
    platform::HttpRequest request = Request("/stalled-body");
    request.totalTimeoutMs = 500;
    auto connection = http.OpenUrl(request);
    ASSERT_NE(connection, nullptr);
    std::string body;
    EXPECT_EQ(ReadAll(*connection, body), -1);
    EXPECT_EQ(body, "first");
}

// A program that is ending gives up its requests, before the status and in
// the body, however long their time-outs: its workers must be able to end.
TEST_F(GtkHttpTest, AnEndingProgramGivesUpWaitingRequests) {
    std::atomic<bool> stopping{false};
    http.SetStopCheck([&stopping] { return stopping.load(); });
    auto connection = OpenStalledAfterFirstPiece();
    ASSERT_NE(connection, nullptr);
    std::uint8_t piece[16];
    stopping = true;
    EXPECT_EQ(connection->Read(piece, sizeof piece), -1);

    platform::HttpRequest silent = Request("/slow-status");
    silent.totalTimeoutMs = 0;
    EXPECT_EQ(http.OpenUrl(silent), nullptr);
}

// Compression stays off: nothing asks for it, and a compressed body is handed
// on as it came (the caller's size limits count the bytes sent).
TEST_F(GtkHttpTest, BodiesArriveAsSentWithoutAskingForCompression) {
    auto connection = http.OpenUrl(Request("/gzip"));
    ASSERT_NE(connection, nullptr);
    std::string body;
    EXPECT_EQ(ReadAll(*connection, body), 0);
    EXPECT_TRUE(body == kGzipBody);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].headers.count("Accept-Encoding"), 0u);
}

// libsoup reads interim (1xx) answers back to back while more are waiting: a
// server sending them without end must still let the request end, however
// long its time-out or whether the program is ending.
TEST_F(GtkHttpTest, EndlessInterimAnswersEndTheRequest) {
    const std::string interim = Repeated("HTTP/1.1 100 Continue\r\n\r\n", 512);
    struct Case {
        const char* what;
        int totalTimeoutMs;
        bool stopping;
    };
    const Case cases[] = {
        {"with the service time-out", 8000, false},
        {"without a time-out, the program ending", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The program ends once the client is well into the answers.
        std::atomic<std::size_t> sent{0};
        RawLoopbackServer flood([&interim, &sent](RawLoopbackServer::Connection& connection) {
            while (connection.Send(interim)) sent += interim.size();
        });
        ASSERT_TRUE(flood.Start());
        platform::gtk::GtkHttp client;
        client.SetStopCheck([&] { return c.stopping && sent > (4u << 20); });
        platform::HttpRequest request;
        request.url = flood.Url("/version.txt");
        request.connectTimeoutMs = 3000;
        request.totalTimeoutMs = c.totalTimeoutMs;
        std::unique_ptr<platform::HttpConnection> connection;
        EXPECT_TRUE(FinishesBeforeRelease([&] { connection = client.OpenUrl(request); }, [&] { flood.Stop(); }));
        EXPECT_EQ(connection, nullptr);
    }
}

// Answers no HTTP library would send end as an internet error, or give the
// bytes the headers vouch for and no more; a body cut short is an error, not
// a shorter file.
TEST_F(GtkHttpTest, MalformedAnswersEndSafely) {
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    struct Case {
        const char* what;
        std::string answer;
        std::string endlessTail;  // sent again and again after the answer
        bool opens;
        long readEnd;  // what the last Read gives
        std::string body;
    };
    const Case cases[] = {
        {"a header of 1 MiB", ok + "X-Big: " + std::string(1 << 20, 'a') + "\r\nContent-Length: 2\r\n\r\nok", "",
         false, 0, ""},
        {"headers without end", ok, "X-More: more\r\n", false, 0, ""},
        {"a NUL in a header", ok + std::string("X-Evil: a\0b\r\nContent-Length: 2\r\n\r\nok", 36), "", false, 0, ""},
        {"a NUL in the status line", std::string("HTTP/1.1 200 O\0K\r\nContent-Length: 2\r\n\r\nok", 41), "", false, 0,
         ""},
        {"a length longer than the body, then closed", ok + "Content-Length: 100\r\n\r\nshort", "", true, -1, "short"},
        {"the same with Connection: close",
         ok + "Content-Length: 100\r\nConnection: close\r\n\r\nshort", "", true, -1, "short"},
        {"a length shorter than the body", ok + "Content-Length: 2\r\n\r\nok and more", "", true, 0, "ok"},
        {"a 304 naming the length of what it stands for",
         "HTTP/1.1 304 Not Modified\r\nContent-Length: 100\r\nConnection: close\r\n\r\n", "", true, 0, ""},
        {"a length that is no number", ok + "Content-Length: two\r\n\r\nok", "", false, 0, ""},
        {"two different lengths", ok + "Content-Length: 2\r\nContent-Length: 5\r\n\r\nok", "", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawLoopbackServer raw([&c](RawLoopbackServer::Connection& connection) {
            if (!connection.Send(c.answer)) return;
            while (!c.endlessTail.empty() && connection.Send(c.endlessTail)) {
            }
        });
        ASSERT_TRUE(raw.Start());
        platform::HttpRequest request;
        request.url = raw.Url("/version.txt");
        request.connectTimeoutMs = 3000;
        request.totalTimeoutMs = 8000;
        EXPECT_TRUE(FinishesBeforeRelease(
            [&] {
                // On its own thread: the trace does not reach it.
                auto connection = http.OpenUrl(request);
                ASSERT_EQ(connection != nullptr, c.opens) << c.what;
                if (!connection) return;
                std::string body;
                EXPECT_EQ(ReadAll(*connection, body), c.readEnd) << c.what;
                EXPECT_EQ(body, c.body) << c.what;
            },
            [&] { raw.Stop(); }));
    }
}

// The platform's certificate check stands: a loopback server with a
// certificate of its own making is refused like any other.
TEST_F(GtkHttpTest, TlsWithAnUntrustedCertificateIsRefused) {
    // Else the refusal would say nothing of the certificate.
    ASSERT_TRUE(g_tls_backend_supports_tls(g_tls_backend_get_default()));
    SelfSignedTlsServer tls;
    ASSERT_TRUE(tls.Start());
    platform::HttpRequest request;
    request.url = tls.Url();
    request.connectTimeoutMs = 5000;
    request.totalTimeoutMs = 10000;
    EXPECT_EQ(http.OpenUrl(request), nullptr);
}

}  // namespace
