#include "platform/gtk/GtkHttp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "LoopbackServer.h"

namespace {

using gtktest::LoopbackServer;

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
        auto done = std::async(std::launch::async, step);
        const bool finished = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        gate.Open();
        done.wait();
        return finished;
    }

    std::string RefusedUrl(const std::string& scheme) {
        // A port nobody listens on: bound, never listened, then closed.
        const int probe = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
        close(probe);
        return scheme + "://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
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

}  // namespace
