/*
 * Drives a real web view in a GTK window against a local HTTP server and checks what the host
 * sees: navigation events, calls into page script, calls back out through window.external, and
 * load failures. The fixture serves the pages and builds the view; a recorder keeps the view's
 * events in order and installs a UI handler on each document whose navigation completes. Tests act
 * on the view, run the GLib main loop until an event or call has arrived, then compare the record.
 * Nothing arrives unless that loop runs, so even a check that something did not happen runs it for
 * a while first. The suite is instantiated once for each way the bridge can carry its messages.
 */
#include "platform/gtk/GtkWebView.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <signal.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <functional>
#include <map>

#include "LoopbackServer.h"
#include "WebExtensionFolder.h"
#include "browser/RetryPage.h"
#include "platform/bridge/BridgeLimits.h"
#include "platform/gtk/GtkNavigateFailure.h"
#include "platform/gtk/GtkSystem.h"

namespace {

using gtktest::LoopbackServer;
using platform::DocumentId;
using platform::ScriptValue;
using Status = platform::ScriptCallResult::Status;
using Type = platform::ScriptValue::Type;

// The page most tests load. Its functions are called by name from the host, and their return
// values tell the test what the page saw. Arguments arrive as strings, which is why flood and
// postRaw turn size into a number before building the text: '300000' gives an Array of 300001
// holes, joined into 300000 x's. The oversized body would show scroll bars unless the handler's
// flags suppress them.
const char kPage[] = R"HTML(<!doctype html><html><head><script>
var record = [];
var notAFunction = 5;
function echo(a, b) { return a + '|' + b; }
function remember(x) { record.push(x); return record.length; }
function recorded() { return record.join(','); }
function count() { return arguments.length; }
function whoami() { return 'top'; }
function fail() { throw new Error('boom'); }
function externalNames() { return Object.keys(window.external).join(','); }
function callExternal() {
  window.external.JsCallClient('text', 2, 2.5, true, null, undefined, {}, -7, 3000000000, '');
  return 1;
}
function callName(name) { window.external[name]('x'); return 1; }
function overflow() {
  return getComputedStyle(document.documentElement).overflowY + ',' + getComputedStyle(document.body).overflowY;
}
function askConfirm() { return confirm('sure?'); }
function isInjected() { return typeof window.injected; }
function externalKind() {
  return typeof window.external + ',' + typeof (window.external && window.external.JsCallClient);
}
function flood(count, size) {
  var text = new Array(Number(size) + 1).join('x');
  for (var i = 0; i < count; i++) window.external.JsCallClient('6', text);
  return 1;
}
function postRaw(size) {
  var text = new Array(Number(size) + 1).join('x');
  var call = JSON.stringify({ name: 'JsCallClient', args: [{ t: 's', v: '6' }, { t: 's', v: text }] });
  document.dispatchEvent(new CustomEvent('qvbridge-external', { detail: call }));
  return 1;
}
function channelKind() {
  return typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.qvBridge);
}
function forgeHellos(count) {
  var sent = 0;
  try {
    var channel = window.webkit.messageHandlers.qvBridge;
    for (var i = 0; i < count; i++) {
      channel.postMessage({ kind: 'hello', key: 'forged' + i, url: 'http://s1.velmoraquillon.com/', top: false,
                            origin: 'http://s1.velmoraquillon.com' });
      sent++;
    }
  } catch (e) {}
  return sent;
}
function stealKey() {
  var stolen = 0;
  Object.defineProperty(Object.prototype, 'key', { set: function () { stolen++; }, configurable: true });
  try { window.external.getNewMsg(); } finally { delete Object.prototype.key; }
  return stolen;
}
</script></head><body style="width:3000px;height:3000px">
<iframe name="inner" src="/frame.html" width="200" height="100"></iframe>
</body></html>)HTML";

// Shares the names whoami, remember, recorded, callExternal and overflow with the top page but
// keeps its own record and answers 'frame', so a call delivered to the wrong document shows in the
// result. It defines no echo, which lets a test prove that names are looked up in the frame alone.
const char kFrame[] = R"HTML(<!doctype html><html><head><script>
function whoami() { return 'frame'; }
var record = [];
function remember(x) { record.push(x); return record.length; }
function recorded() { return record.join(','); }
function callExternal() { window.external.getGsName('from frame', 1); return 1; }
function overflow() {
  return getComputedStyle(document.documentElement).overflowY + ',' + getComputedStyle(document.body).overflowY;
}
</script></head><body style="width:3000px;height:3000px">frame</body></html>)HTML";

// The host object behind window.external. It stores what reaches it and answers nothing, so tests
// wait on calls growing. Both handlers of the fixture share one instance, and calls from page and
// frame therefore land in one list.
class TestExternal : public platform::ScriptExternal {
public:
    std::vector<std::u16string> Names() const override { return names; }
    // Reads the same list as Names(), so a test that edits names changes both answers together,
    // even for a page that is already loaded.
    bool HasName(const std::u16string& name) const override {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    // Appends to both vectors at once: calls[i] was made by callers[i]. The append may move the
    // elements, so a reference into calls holds only until the main loop runs again.
    void Invoke(const platform::ScriptCaller& caller, const std::u16string& name,
                const std::vector<ScriptValue>& arguments) override {
        calls.emplace_back(name, arguments);
        callers.push_back(caller);
    }
    // The order matters: the page lists the keys of window.external, and a test compares them in
    // this sequence.
    std::vector<std::u16string> names{u"JsCallClient", u"getGsName", u"getNewMsg", u"Ri360Ziva"};
    std::vector<std::pair<std::u16string, std::vector<ScriptValue>>> calls;
    std::vector<platform::ScriptCaller> callers;
};

// A UI handler whose answers are plain fields, so that a test changes one and sees what the view
// makes of it. The context menu answer takes effect at once; tests that change the flags or the
// external object for a page load it again.
class TestHandler : public platform::DocHostUiHandler {
public:
    bool ShowContextMenu() override { return menuHandled; }
    unsigned GetHostFlags() override { return flags; }
    platform::ScriptExternal* GetExternal() override { return external; }
    bool menuHandled = true;
    unsigned flags = platform::HostFlag::kScrollNo | platform::HostFlag::kNo3dBorder;
    // Null means the host offers no external object. The fixture points it at its TestExternal
    // before the view exists.
    platform::ScriptExternal* external = nullptr;
};

// One report of the view. The before and navigated reports carry no top-level information, so
// topLevel is just false there; it tells page from frame only in a complete event. Error events
// are stored with true.
struct Event {
    std::string kind;
    DocumentId document;
    std::string url;
    bool topLevel;
};

// Records what the view reports and, like the browser host, installs the
// handler on every document as its navigation completes.
class Recorder : public platform::WebViewEvents {
public:
    // Any entry of cancelled that occurs somewhere in the address stops the navigation: "blocked"
    // matches both /blocked.html and /blocked-frame.html.
    void OnBeforeNavigate(DocumentId document, const std::string& url, bool& cancel) override {
        events.push_back({"before", document, url, false});
        cancel = std::any_of(cancelled.begin(), cancelled.end(),
                             [&](const std::string& part) { return url.find(part) != std::string::npos; });
        // Comes last because the callback may destroy the view that is making this report. The
        // answer is already in cancel by then, and nothing is touched afterwards.
        if (onBeforeNavigate) onBeforeNavigate(url);
    }
    void OnNavigateComplete(DocumentId document, const std::string& url) override {
        events.push_back({"navigated", document, url, false});
        // Installing here, and not at completion, gives the document its handler before the
        // complete event is reported.
        if (install) install(document);
    }
    void OnDocumentComplete(DocumentId document, const std::string& url, bool topLevel) override {
        events.push_back({"complete", document, url, topLevel});
    }
    void OnNavigateError(DocumentId document, const std::string& url,
                         const platform::NavigateFailure& failure) override {
        events.push_back({"error", document, url, true});
        failures.push_back(failure);
        // Runs after the failure is stored, since the callback may start a new load from inside
        // the report.
        if (onNavigateError) onNavigateError(url);
    }

    // Gives the first match in the order of arrival, or null. When one address is loaded twice,
    // that is the earlier load's event unless events was cleared in between. The pointer refers
    // into the vector and holds only until the next event is appended.
    const Event* Find(const std::string& kind, const std::string& url) const {
        for (const Event& event : events) {
            if (event.kind == kind && event.url == url) return &event;
        }
        return nullptr;
    }
    // Turns a pointer from Find() into a position, so two events can be compared by order. The
    // pointer must be non-null and still point into events.
    std::size_t IndexOf(const Event* event) const { return static_cast<std::size_t>(event - events.data()); }

    std::vector<Event> events;
    std::vector<std::string> cancelled;
    std::function<void(DocumentId)> install;
    std::function<void(const std::string&)> onBeforeNavigate;
    std::function<void(const std::string&)> onNavigateError;
    std::vector<platform::NavigateFailure> failures;
};

// A loopback port bound but never listening: a connection to it is refused,
// and no other program can take it while this lives.
class RefusingPort {
public:
    // Binding to port 0 lets the kernel pick a free port, and getsockname then reads which one it
    // was. If a step fails, the port stays 0, which the test using this class checks before it
    // goes on.
    RefusingPort() {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket >= 0 && bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            m_port = ntohs(address.sin_port);
        }
    }
    ~RefusingPort() {
        if (m_socket >= 0) close(m_socket);
    }
    // The destructor closes the descriptor, so a copy would close it a second time and give up the
    // port while the other object still names it.
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    int Port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

// Fires once: returning G_SOURCE_REMOVE makes GLib drop the source, after which its id must not be
// removed again.
gboolean SetFlag(gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
}

// Runs the main loop until done() holds or the time is up.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    bool timedOut = false;
    // Besides limiting the wait, the timer guarantees a wake-up: the iteration below blocks until
    // some source is ready, and without the timer an idle engine could hold it forever.
    const guint timer = g_timeout_add(static_cast<guint>(timeoutMs), SetFlag, &timedOut);
    while (!done() && !timedOut) g_main_context_iteration(nullptr, TRUE);
    // The source points at timedOut on this stack frame, so it must be gone before the return.
    // Once it has fired it has removed itself, and removing it again would make GLib log a
    // critical message.
    if (!timedOut) g_source_remove(timer);
    // Asks once more, so a condition that came true in the same iteration as the time-out still
    // counts. The predicate therefore runs again after it has held and must give the same answer.
    return done();
}

// Lets the engine work a while (for what must not happen).
void RunFor(int ms) { RunUntil([] { return false; }, ms); }

std::string Text(const ScriptValue& value) {
    std::string text;
    for (char16_t c : value.text) text += c < 0x80 ? static_cast<char>(c) : '?';
    return text;
}

// The bridge's two roads: the client's web process extension, and script
// messages where the page's process has none.
enum class Transport { Extension, ScriptMessages };

// The engine's page processes this test started.
std::vector<pid_t> PageProcesses() {
    // Walks /proc and keeps the processes whose parent is this one and whose name is that of the
    // engine's page process. It reads the state at the moment of the call, so a process that has
    // just been killed may need some time to leave the list.
    std::vector<pid_t> found;
    GDir* dir = g_dir_open("/proc", 0, nullptr);
    if (!dir) return found;
    while (const char* name = g_dir_read_name(dir)) {
        // Entries of /proc that are no processes, such as "meminfo", turn into 0 here and are
        // skipped below. A process may also end between the listing and the read, which then fails
        // and is skipped too.
        const pid_t pid = static_cast<pid_t>(std::atoi(name));
        gchar* stat = nullptr;
        if (pid <= 0 || !g_file_get_contents(("/proc/" + std::string(name) + "/stat").c_str(), &stat, nullptr, nullptr)) {
            continue;
        }
        // pid (comm) state ppid ...
        const std::string text(stat);
        g_free(stat);
        // The name in parentheses may itself contain a closing one, so the last one in the line is
        // where the name ends.
        const auto close = text.rfind(')');
        // The kernel keeps only 15 characters of a process name, so WebKitWebProcess appears
        // without its last letter.
        const bool page = text.find("(WebKitWebProces)") != std::string::npos;
        // Four characters past the parenthesis lie a space, the one-letter state, another space,
        // and then the parent's id. In "812 (WebKitWebProces) S 640 ..." the offset lands on the
        // 6, and atoi reads 640 up to the next space.
        if (page && close != std::string::npos && std::atoi(text.c_str() + close + 4) == getpid()) found.push_back(pid);
    }
    g_dir_close(dir);
    return found;
}

// Holds everything a test needs, with the bridge's transport as the parameter. Tests reach the
// view through Load() and Call() where waiting is wanted, and through view itself where it is not.
class GtkWebViewTest : public ::testing::TestWithParam<Transport> {
protected:
    // An ASSERT that fails here keeps the test body from running, but TearDown still runs, and so
    // has to cope with a window or view that was never made.
    void SetUp() override {
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display (run-with-display.sh)";
        auto& routes = server.Routes();
        // Builds a route that gives the same HTML each time. The body is captured by value because
        // the handler outlives this call and the string passed to it.
        auto html = [](const std::string& body) {
            return [body](const httplib::Request&, httplib::Response& response) {
                response.set_content(body, "text/html");
            };
        };
        routes.Get("/page.html", html(kPage));
        routes.Get("/frame.html", html(kFrame));
        routes.Get("/plain.html", html("<!doctype html><p>plain</p>"));
        // Answers with whatever status the path names: /status/503 gives 503. The body has a title
        // of its own, so a test can tell from the view's title whether this page was shown.
        routes.Get(R"(/status/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            response.status = std::stoi(request.matches[1]);
            response.set_content("<!doctype html><title>server page</title><p>status</p>", "text/html");
        });
        // Slow enough to be replaced by another navigation before it answers. The test that does
        // so adds up its waits to outlast these 1500 ms.
        routes.Get("/slow.html", [](const httplib::Request&, httplib::Response& response) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            response.set_content("<!doctype html><p>slow</p>", "text/html");
        });
        // Its frame has an address that the cancelling test blocks. The holder's own address does
        // not contain "blocked", so the page loads while its frame does not.
        routes.Get("/holder.html", html("<!doctype html><iframe src=\"/blocked-frame.html\"></iframe>"));
        // Calls out while it is still being parsed, with no host call to start it. The query
        // string ends up in the document's address, by which the test tells the two frames apart.
        routes.Get("/selfcall.html", html("<!doctype html><script>window.external.getGsName(location.search)</script>"));
        // Three documents that each make one external call: the page, a frame under the host name
        // localhost, and a sandboxed frame. The port is read when the request comes, since it is
        // not settled while the routes are being set up.
        routes.Get("/callers.html", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content("<!doctype html><script>window.external.Ri360Ziva()</script>"
                                 "<iframe src=\"http://localhost:" + std::to_string(server.Port()) +
                                     "/selfcall.html?cross\"></iframe>"
                                 "<iframe sandbox=\"allow-scripts\" src=\"/selfcall.html?sandboxed\"></iframe>",
                                 "text/html");
        });
        // An origin is scheme, host and port as written, so naming the host localhost gives the
        // frame an origin separate from that of a page loaded by numeric address, though one
        // server answers both.
        routes.Get("/cross.html", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content("<!doctype html><script>function whoami() { return 'top'; }</script>"
                                 "<iframe src=\"http://localhost:" + std::to_string(server.Port()) +
                                     "/frame.html\"></iframe>",
                                 "text/html");
        });
        ASSERT_TRUE(server.Start());

        window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(window), 500, 400);
        container = gtk_fixed_new();
        gtk_container_add(GTK_CONTAINER(window), container);
        gtk_widget_show_all(window);

        topHandler.external = &external;
        frameHandler.external = &external;
        // Compares with TopDocument() at the time of the report, so the view must already count
        // the new document as its top one when it reports the navigation. The lambda reads view
        // through this because the view is created only further down.
        recorder.install = [this](DocumentId document) {
            view->InstallUiHandler(document, document == view->TopDocument() ? topHandler : frameHandler);
        };
        platform::ChildSpec spec;
        spec.rect = platform::Rect::FromSize(10, 20, 400, 300);
        spec.controlId = 150;
        platform::gtk::GtkWebViewOptions options;
        // With the context left unset the view gets the one whose page processes load the
        // extension; this one has none, which forces the bridge onto script messages.
        if (GetParam() == Transport::ScriptMessages) options.context = gtktest::ContextWithoutExtension();
        view = std::make_unique<platform::gtk::GtkWebView>(container, spec, recorder,
                                                           platform::gtk::GtkWebView::InputFilter(), options);
        view->SetDefaultUiHandler(&topHandler);
    }

    // The view goes first, while the container it sits in and the recorder and handlers it reports
    // to still exist. The window is null if SetUp stopped before making it.
    void TearDown() override {
        view.reset();
        if (window) gtk_widget_destroy(window);
    }

    std::string Url(const std::string& path) const { return server.Url(path); }

    // Navigates and waits for the top document to complete.
    DocumentId Load(const std::string& url) {
        // Only events after this point count, so loading an address a second time waits for the
        // new completion. An index is kept, not a pointer, because the vector grows while the loop
        // runs.
        const std::size_t before = recorder.events.size();
        view->Navigate(url);
        const bool completed = RunUntil([&] {
            for (std::size_t i = before; i < recorder.events.size(); ++i) {
                const Event& event = recorder.events[i];
                if (event.kind == "complete" && event.topLevel && event.url == url) return true;
            }
            return false;
        });
        EXPECT_TRUE(completed) << url;
        // Reached even when the wait failed, since EXPECT does not stop the test; the caller then
        // gets whatever document is on top. The view must still exist, so a test that destroys it
        // during a navigation calls Navigate directly.
        return view->TopDocument();
    }

    // The page with its frame loaded, and the frame's document.
    DocumentId LoadPageWithFrame(DocumentId& frame) {
        // No separate wait for the frame is needed, because a frame completes before its page. The
        // frame's event is the first one recorded for its address, so after several loads it is
        // that of the first since events was cleared; kNoDocument means none was found.
        const DocumentId top = Load(Url("/page.html"));
        const Event* frameComplete = recorder.Find("complete", Url("/frame.html"));
        frame = frameComplete ? frameComplete->document : platform::kNoDocument;
        return top;
    }

    // Waits for the answer by running the main loop, so events and external calls may be recorded
    // before it returns.
    platform::ScriptCallResult Call(DocumentId document, const std::string& name,
                                    const std::vector<std::string>& arguments = {}) {
        return view->CallFunction(document, name, arguments);
    }

    // Members are destroyed in reverse order: the view at the bottom goes before the recorder,
    // handlers and external object it refers to, and the server whose routes capture this goes
    // last.
    LoopbackServer server;
    GtkWidget* window = nullptr;
    GtkWidget* container = nullptr;
    TestExternal external;
    TestHandler topHandler;
    TestHandler frameHandler;
    Recorder recorder;
    std::unique_ptr<platform::gtk::GtkWebView> view;
};

// Checks both halves of a document's life: its id is valid from the navigated event on, and it
// stops being valid as soon as another page takes its place.
TEST_P(GtkWebViewTest, PageAndFrameGetDocumentsThatCompleteFramesFirst) {
    EXPECT_EQ(view->TopDocument(), platform::kNoDocument);
    DocumentId frame = platform::kNoDocument;
    const DocumentId top = LoadPageWithFrame(frame);
    ASSERT_NE(top, platform::kNoDocument);
    ASSERT_NE(frame, platform::kNoDocument);
    EXPECT_NE(top, frame);

    // These pointers lead into recorder.events, so all the comparisons come before the next Load,
    // which appends to it.
    const Event* before = recorder.Find("before", Url("/page.html"));
    const Event* navigated = recorder.Find("navigated", Url("/page.html"));
    const Event* frameNavigated = recorder.Find("navigated", Url("/frame.html"));
    const Event* frameComplete = recorder.Find("complete", Url("/frame.html"));
    const Event* topComplete = recorder.Find("complete", Url("/page.html"));
    ASSERT_TRUE(before && navigated && frameNavigated && frameComplete && topComplete);
    EXPECT_EQ(navigated->document, top);
    EXPECT_EQ(frameNavigated->document, frame);
    EXPECT_FALSE(frameComplete->topLevel);
    EXPECT_TRUE(topComplete->topLevel);
    EXPECT_EQ(topComplete->document, top);
    // The order asserted is page announced, page navigated, frame navigated, frame complete, page
    // complete. The host may thus install the page's handler before any frame appears, and may
    // take the page's completion as the frames' too.
    EXPECT_LT(recorder.IndexOf(before), recorder.IndexOf(navigated));
    EXPECT_LT(recorder.IndexOf(navigated), recorder.IndexOf(frameNavigated));
    EXPECT_LT(recorder.IndexOf(frameComplete), recorder.IndexOf(topComplete));
    EXPECT_TRUE(view->HasScript(top));
    EXPECT_TRUE(view->HasScript(frame));

    // A new page replaces both documents: calls on them fail.
    const DocumentId next = Load(Url("/plain.html"));
    // Ids are not reused for the next page. If they were, a caller holding an old id would reach
    // the new page, and the calls below could not fail as NoDocument.
    EXPECT_NE(next, top);
    EXPECT_NE(next, frame);
    EXPECT_FALSE(view->HasScript(top));
    EXPECT_FALSE(view->HasScript(frame));
    EXPECT_EQ(Call(top, "whoami").status, Status::NoDocument);
    EXPECT_EQ(Call(frame, "whoami").status, Status::NoDocument);
    EXPECT_EQ(Call(platform::kNoDocument, "whoami").status, Status::NoDocument);
    EXPECT_FALSE(view->InstallUiHandler(top, topHandler));
}

TEST_P(GtkWebViewTest, CancelledNavigationSendsNoRequest) {
    recorder.cancelled = {"blocked"};
    // Navigate rather than Load: a cancelled navigation never completes, and Load would wait until
    // its time ran out.
    view->Navigate(Url("/blocked.html"));
    Load(Url("/plain.html"));
    Load(Url("/holder.html"));
    // Gives a request that slipped through time to reach the server before its absence is checked.
    RunFor(300);
    EXPECT_NE(recorder.Find("before", Url("/blocked.html")), nullptr);
    EXPECT_NE(recorder.Find("before", Url("/blocked-frame.html")), nullptr);
    EXPECT_FALSE(server.WasRequested("/blocked.html"));
    EXPECT_FALSE(server.WasRequested("/blocked-frame.html"));
    EXPECT_TRUE(server.WasRequested("/holder.html"));
    EXPECT_EQ(recorder.Find("navigated", Url("/blocked.html")), nullptr);
    EXPECT_EQ(recorder.Find("complete", Url("/blocked.html")), nullptr);
    EXPECT_EQ(recorder.Find("complete", Url("/blocked-frame.html")), nullptr);
}

TEST_P(GtkWebViewTest, ViewMayGoWhileItReportsANavigation) {
    recorder.onBeforeNavigate = [this](const std::string& url) {
        // Destroys the view from within its own report, so the view may not touch its members once
        // the callback returns. The navigation it was asking about must end with it, as the check
        // on the server shows.
        if (url.find("plain") != std::string::npos) view.reset();
    };
    view->Navigate(Url("/plain.html"));
    EXPECT_TRUE(RunUntil([this] { return view == nullptr; }));
    RunFor(300);
    EXPECT_FALSE(server.WasRequested("/plain.html"));
}

// Covers the result of a call from each side: typed values, the order of effects, which document
// is addressed, and the three outcomes Ok, UnknownName and Failed.
TEST_P(GtkWebViewTest, CallsRunInOrderAndReturnTypedValues) {
    DocumentId frame = platform::kNoDocument;
    const DocumentId top = LoadPageWithFrame(frame);

    auto echoed = Call(top, "echo", {"first", "second"});
    ASSERT_EQ(echoed.status, Status::Ok);
    EXPECT_EQ(echoed.value.type, Type::Bstr);
    EXPECT_EQ(Text(echoed.value), "first|second");

    for (const char* value : {"1", "2", "3"}) EXPECT_EQ(Call(top, "remember", {value}).status, Status::Ok);
    EXPECT_EQ(Text(Call(top, "recorded").value), "1,2,3");

    // Called without arguments, the function must see none: arguments.length is 0, which comes
    // back as an I4 and not as text.
    auto counted = Call(top, "count");
    EXPECT_EQ(counted.value.type, Type::I4);
    EXPECT_EQ(counted.value.integer, 0);

    EXPECT_EQ(Text(Call(top, "whoami").value), "top");
    EXPECT_EQ(Text(Call(frame, "whoami").value), "frame");

    auto unknown = Call(top, "noSuchFunction");
    EXPECT_EQ(unknown.status, Status::UnknownName);
    // The text is compared to the last character, line end included, so anything that shows or
    // logs it gets exactly this.
    EXPECT_EQ(unknown.errorText, "Unknown name.\r\n");
    EXPECT_EQ(Call(frame, "echo").status, Status::UnknownName);  // the top page's, not the frame's
    EXPECT_EQ(Call(top, "fail").status, Status::Failed);
    // The name exists but holds the number 5, so this is a failed call and not an unknown name.
    EXPECT_EQ(Call(top, "notAFunction").status, Status::Failed);
}

// With the extension in the page's process, no message, call or answer goes
// by script in this process; without it, all do.
TEST_P(GtkWebViewTest, EveryMessageAndCallTakesTheRoadOfThePagesProcess) {
    DocumentId frame = platform::kNoDocument;
    const DocumentId top = LoadPageWithFrame(frame);
    // Sends one of each kind of traffic before looking at the roads: the documents' announcements,
    // calls with answers in page and frame, and an external call going the other way.
    EXPECT_EQ(Text(Call(top, "whoami").value), "top");
    EXPECT_EQ(Text(Call(frame, "whoami").value), "frame");
    EXPECT_EQ(Call(top, "callExternal").status, Status::Ok);
    ASSERT_TRUE(RunUntil([&] { return !external.calls.empty(); }));

    const auto roads = view->BridgeRoads();
    const bool extension = GetParam() == Transport::Extension;
    // Both flags are checked because a mixture would also work for the page: with the extension, a
    // single message by script sets script and fails the test.
    EXPECT_EQ(roads.extension, extension);
    EXPECT_EQ(roads.script, !extension);
}

TEST_P(GtkWebViewTest, PostedCallsReturnAtOnceAndKeepTheirOrder) {
    DocumentId frame = platform::kNoDocument;
    const DocumentId top = LoadPageWithFrame(frame);

    // A waiting call runs the main loop; a posted one must return without.
    bool loopRan = false;
    // Marks whether the main loop ran at all. The source writes to a local variable, so the loop
    // has to run before the test ends; the waiting calls further down see to that.
    g_idle_add(
        [](gpointer flag) {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &loopRan);
    for (DocumentId document : {top, frame}) {
        EXPECT_EQ(view->PostFunction(document, "remember", {"1"}).status, Status::Ok);
        // A posted call reports only that it was sent, so an unknown name gives Ok here. Placed
        // between two good calls, it also shows that its failure does not hold up the one after
        // it.
        EXPECT_EQ(view->PostFunction(document, "noSuchFunction", {}).status, Status::Ok) << "not known when posted";
        EXPECT_EQ(view->PostFunction(document, "remember", {"2"}).status, Status::Ok);
    }
    EXPECT_FALSE(loopRan);

    for (DocumentId document : {top, frame}) {
        // A waiting call must queue behind the posted ones. If it overtook them, the record would
        // begin with 3 instead of reading 1,2,3.
        EXPECT_EQ(Call(document, "remember", {"3"}).status, Status::Ok);
        EXPECT_EQ(Text(Call(document, "recorded").value), "1,2,3");
    }
    EXPECT_TRUE(loopRan);
    EXPECT_EQ(view->PostFunction(platform::kNoDocument, "remember", {"4"}).status, Status::NoDocument);
    Load(Url("/plain.html"));
    EXPECT_EQ(view->PostFunction(top, "remember", {"4"}).status, Status::NoDocument);
}

TEST_P(GtkWebViewTest, CrossOriginFrameIsReachedToo) {
    const DocumentId top = Load(Url("/cross.html"));
    const std::string frameUrl = "http://localhost:" + std::to_string(server.Port()) + "/frame.html";
    // Waits for the frame by its full address, since its completion is not taken for granted when
    // the page's arrives.
    ASSERT_TRUE(RunUntil([&] { return recorder.Find("complete", frameUrl) != nullptr; }));
    const DocumentId frame = recorder.Find("complete", frameUrl)->document;
    EXPECT_EQ(Text(Call(frame, "whoami").value), "frame");
    EXPECT_EQ(Text(Call(top, "whoami").value), "top");
}

TEST_P(GtkWebViewTest, NamesAndArgumentsNeverBecomeScript) {
    const DocumentId top = Load(Url("/page.html"));
    // Each of these would close a string literal or script element, or change its content, if the
    // host pasted arguments into source text. Coming back unchanged shows that they travel as
    // data.
    const std::vector<std::string> tricky = {
        "quote\" and ' apostrophe",
        "back\\slash\\",
        "</script><script>window.injected=1</script>",
        "line\nbreak\r\ttab",
        "'); window.injected = 1; ('",
        "\"); window.injected = 1; (\"",
    };
    for (const std::string& argument : tricky) {
        SCOPED_TRACE(argument);
        auto echoed = Call(top, "echo", {argument, "end"});
        ASSERT_EQ(echoed.status, Status::Ok);
        EXPECT_EQ(platform::gtk::GtkTextCodec::Utf16ToUtf8(echoed.value.text), argument + "|end");
    }
    // Names are only looked up, never evaluated. The first two would set window.injected if run as
    // source, "constructor" is something a window has without the page defining it, and the last
    // is empty. Whether the refusal is UnknownName or Failed is left open.
    for (const std::string name : {"echo('x'); window.injected = 1; //", "window.injected=1", "constructor", ""}) {
        SCOPED_TRACE(name);
        EXPECT_NE(Call(top, name).status, Status::Ok);
    }
    EXPECT_EQ(Text(Call(top, "isInjected").value), "undefined");

    // Arguments are in the skin's code page (GBK).
    auto chinese = Call(top, "echo", {"\xC4\xE3\xBA\xC3", ""});
    // Four GBK bytes make two characters: C4 E3 is U+4F60 and BA C3 is U+597D. The empty second
    // argument still counts, so the bar stands at the end and not "undefined" after it.
    EXPECT_EQ(chinese.value.text, u"\u4F60\u597D|");
}

TEST_P(GtkWebViewTest, ExternalOffersFourNamesAndTypesArguments) {
    DocumentId frame = platform::kNoDocument;
    const DocumentId top = LoadPageWithFrame(frame);
    EXPECT_EQ(Text(Call(top, "externalNames").value), "JsCallClient,getGsName,getNewMsg,Ri360Ziva");

    ASSERT_EQ(Call(top, "callExternal").status, Status::Ok);
    ASSERT_TRUE(RunUntil([&] { return !external.calls.empty(); }));
    // A reference into the calls vector. It is used only up to the next main loop run, as the
    // frame's call may move the elements; the checks after that index the vector anew.
    const auto& [name, arguments] = external.calls[0];
    EXPECT_EQ(name, u"JsCallClient");
    // JavaScript has one number type, so the value decides: 2 and -7 fit a 32-bit integer and
    // become I4, while 2.5 has a fraction and 3000000000 exceeds 2147483647, so both become R8.
    // Null and undefined stay distinct as Null and Empty.
    const std::vector<Type> types = {Type::Bstr, Type::I4,  Type::R8, Type::Bool, Type::Null,
                                     Type::Empty, Type::Object, Type::I4, Type::R8, Type::Bstr};
    ASSERT_EQ(arguments.size(), types.size());
    for (std::size_t i = 0; i < types.size(); ++i) EXPECT_EQ(arguments[i].type, types[i]) << "argument " << i;
    EXPECT_EQ(arguments[0].text, u"text");
    EXPECT_EQ(arguments[1].integer, 2);
    EXPECT_DOUBLE_EQ(arguments[2].real, 2.5);
    // True arrives as -1, all bits set, as in a COM variant. Code that compares with 1 would take
    // it for false.
    EXPECT_EQ(arguments[3].integer, -1);
    EXPECT_EQ(arguments[7].integer, -7);
    EXPECT_DOUBLE_EQ(arguments[8].real, 3000000000.0);
    EXPECT_EQ(arguments[9].text, u"");

    ASSERT_EQ(Call(frame, "callExternal").status, Status::Ok);
    ASSERT_TRUE(RunUntil([&] { return external.calls.size() == 2; }));
    EXPECT_EQ(external.calls[1].first, u"getGsName");
    ASSERT_EQ(external.calls[1].second.size(), 2u);
    EXPECT_EQ(external.calls[1].second[0].text, u"from frame");
}

TEST_P(GtkWebViewTest, ExternalCallsTheHostRefusesDoNothing) {
    DocumentId frame = platform::kNoDocument;
    const DocumentId top = LoadPageWithFrame(frame);
    // Taken away after the page has loaded, so the page still holds a function of that name and
    // its call succeeds there. The refusal must therefore happen in the host, against the list as
    // it now stands.
    external.names.erase(std::find(external.names.begin(), external.names.end(), u"getNewMsg"));
    // The frame's document keeps its handler, but that handler now offers no external object, so
    // its call has nowhere to go.
    frameHandler.external = nullptr;

    ASSERT_EQ(Call(top, "callName", {"getNewMsg"}).status, Status::Ok);
    ASSERT_EQ(Call(frame, "callExternal").status, Status::Ok);
    // A later accepted call shows that the refused ones were handled before it.
    ASSERT_EQ(Call(top, "callName", {"Ri360Ziva"}).status, Status::Ok);
    ASSERT_TRUE(RunUntil([&] { return !external.calls.empty(); }));
    RunFor(200);
    ASSERT_EQ(external.calls.size(), 1u);
    EXPECT_EQ(external.calls[0].first, u"Ri360Ziva");
}

// window.external offers the names the host's object lists, and only names
// that are plain identifiers: a hostile one never becomes script.
TEST_P(GtkWebViewTest, TheExternalObjectOffersTheHostsNamesOnly) {
    // Only the first two are plain identifiers. The third would close a quoted name and run script
    // if it were written into source, the fourth contains a space and the last is empty; all three
    // are left out, without costing the good names their place.
    external.names = {u"customCall", u"getGsName", u"x\"]);window.injected=1;//", u"a b", u""};
    const DocumentId top = Load(Url("/page.html"));
    EXPECT_EQ(Text(Call(top, "externalNames").value), "customCall,getGsName");
    EXPECT_EQ(Text(Call(top, "isInjected").value), "undefined");
    ASSERT_EQ(Call(top, "callName", {"customCall"}).status, Status::Ok);
    ASSERT_TRUE(RunUntil([&] { return !external.calls.empty(); }));
    EXPECT_EQ(external.calls[0].first, u"customCall");
}

// A view whose host offers no external object (the launcher's) defines none.
TEST_P(GtkWebViewTest, NoExternalWhereTheHostOffersNone) {
    topHandler.external = nullptr;
    frameHandler.external = nullptr;
    DocumentId top = Load(Url("/page.html"));
    const std::string kind = Text(Call(top, "externalKind").value);
    // Only the part after the comma is judged: "object,undefined" and "undefined,undefined" both
    // pass, since the engine may define an external object of its own that has no JsCallClient.
    EXPECT_EQ(kind.substr(kind.find(',')), ",undefined") << kind;

    // The page has to be loaded again: what window.external offers is settled for a document when
    // it loads.
    topHandler.external = &external;
    top = Load(Url("/page.html"));
    EXPECT_EQ(Text(Call(top, "externalKind").value), "object,function");
}

// A page posting calls as fast as it can gets a bounded number through at a
// time; a huge argument is refused in the page, and calls go on afterwards.
TEST_P(GtkWebViewTest, ExternalCallsAreBounded) {
    const DocumentId top = Load(Url("/page.html"));
    // One call with 300000 characters is over the limit for an argument, yet the page's function
    // still returns normally. The refusal is silent for the page and shows only in the empty call
    // list below.
    ASSERT_EQ(Call(top, "flood", {"1", "300000"}).status, Status::Ok);
    // The same, handed to the bridge past window.external.
    ASSERT_EQ(Call(top, "postRaw", {"300000"}).status, Status::Ok);
    RunFor(300);
    EXPECT_TRUE(external.calls.empty());

    // Each call is small enough here; it is their number that is limited. Of the 5000, at most
    // kMaxPendingCalls may arrive, because the page makes them in one go before the host can take
    // any.
    ASSERT_EQ(Call(top, "flood", {"5000", "1000"}).status, Status::Ok);
    ASSERT_TRUE(RunUntil([&] { return !external.calls.empty(); }));
    RunFor(500);
    EXPECT_LE(external.calls.size(), static_cast<std::size_t>(bridge::kMaxPendingCalls));
    const std::size_t flooded = external.calls.size();

    // Once the backlog has been handled there must be room again. Waiting for exactly one more
    // call also shows that no late rest of the flood trickles in.
    ASSERT_EQ(Call(top, "callName", {"Ri360Ziva"}).status, Status::Ok);
    ASSERT_TRUE(RunUntil([&] { return external.calls.size() == flooded + 1; }));
    EXPECT_EQ(external.calls.back().first, u"Ri360Ziva");
}

// Page script reaches neither the bridge's channel nor its key, so it cannot
// announce documents of its own; the host tracks the documents that exist.
TEST_P(GtkWebViewTest, PageCannotForgeTheBridge) {
    DocumentId frame = platform::kNoDocument;
    const DocumentId top = LoadPageWithFrame(frame);
    // The page and its frame. The count is the measure for the forged announcements below: had
    // even one been accepted, it would have risen.
    const std::size_t tracked = view->TrackedDocuments();
    EXPECT_EQ(tracked, 2u);
    EXPECT_EQ(Text(Call(top, "channelKind").value), "undefined");
    auto forged = Call(top, "forgeHellos", {"500"});
    ASSERT_EQ(forged.status, Status::Ok);
    // The first access to the channel throws, since page script finds none, so the loop never
    // starts and the function returns its count of 0 rather than the 500 asked for.
    EXPECT_EQ(forged.value.integer, 0);
    RunFor(300);
    EXPECT_EQ(view->TrackedDocuments(), tracked);
    EXPECT_EQ(recorder.Find("navigated", "http://s1.velmoraquillon.com/"), nullptr);

    // The page puts a setter for 'key' on Object.prototype, which would fire if the bridge
    // assigned that property to an ordinary object in the page's own script world. The count must
    // stay 0 while the call itself still gets through.
    auto stolen = Call(top, "stealKey");
    ASSERT_EQ(stolen.status, Status::Ok);
    EXPECT_EQ(stolen.value.integer, 0);
    ASSERT_TRUE(RunUntil([&] { return !external.calls.empty(); }));
    EXPECT_EQ(external.calls[0].first, u"getNewMsg");
}

// Each call names its document as the engine knows it: a frame is not its
// page, and a sandboxed frame has no origin of its own.
TEST_P(GtkWebViewTest, ExternalCallsNameTheirDocument) {
    Load(Url("/callers.html"));
    ASSERT_TRUE(RunUntil([&] { return external.callers.size() == 3; }));
    // Keyed by address because the two frames load independently and their calls may come in
    // either order.
    std::map<std::string, platform::ScriptCaller> byUrl;
    for (const platform::ScriptCaller& caller : external.callers) {
        EXPECT_TRUE(caller.identified);
        byUrl[caller.url] = caller;
    }
    const std::string cross = "http://localhost:" + std::to_string(server.Port()) + "/selfcall.html?cross";
    // Checked before the lookups that follow: operator[] on a map would insert an empty caller for
    // an address not found, and its default values could pass for an answer.
    ASSERT_EQ(byUrl.count(Url("/callers.html")), 1u);
    ASSERT_EQ(byUrl.count(cross), 1u);
    ASSERT_EQ(byUrl.count(Url("/selfcall.html?sandboxed")), 1u);
    EXPECT_FALSE(byUrl[Url("/callers.html")].opaqueOrigin);
    EXPECT_FALSE(byUrl[cross].opaqueOrigin);
    // The sandbox attribute allows scripts but does not grant the same origin, so this frame has
    // an opaque origin although its address is on the page's own server.
    EXPECT_TRUE(byUrl[Url("/selfcall.html?sandboxed")].opaqueOrigin);
}

TEST_P(GtkWebViewTest, ContextMenuIsTheHandlersToSuppress) {
    // Emits the engine's signal directly with made-up menu, event and hit objects, so no mouse
    // input is needed. A handler returning TRUE stops the engine's menu. The objects belong to the
    // lambda and are released once the emission is over.
    auto menuSuppressed = [this] {
        WebKitContextMenu* menu = webkit_context_menu_new();
        GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
        auto* hit = WEBKIT_HIT_TEST_RESULT(g_object_new(WEBKIT_TYPE_HIT_TEST_RESULT, nullptr));
        gboolean handled = FALSE;
        g_signal_emit_by_name(view->EngineView(), "context-menu", menu, event, hit, &handled);
        g_object_unref(hit);
        gdk_event_free(event);
        g_object_unref(menu);
        return handled == TRUE;
    };
    EXPECT_FALSE(menuSuppressed());  // no document, no handler: the engine's menu
    Load(Url("/plain.html"));
    EXPECT_TRUE(menuSuppressed());
    // No reload in between: the handler is asked anew each time a menu is about to open.
    topHandler.menuHandled = false;
    EXPECT_FALSE(menuSuppressed());
}

TEST_P(GtkWebViewTest, ScrollBarsGoWhenTheHandlerSaysSo) {
    DocumentId frame = platform::kNoDocument;
    DocumentId top = LoadPageWithFrame(frame);
    // Both elements are hidden, in page and frame alike, because the handlers of both carry
    // kScrollNo by default and both bodies are 3000 pixels square.
    EXPECT_EQ(Text(Call(top, "overflow").value), "hidden,hidden");
    EXPECT_EQ(Text(Call(frame, "overflow").value), "hidden,hidden");

    // Replaces the whole set of flags, which drops kScrollNo. The page is loaded again because the
    // flags apply to a document from its load; only the page is checked, as the frame's handler is
    // unchanged.
    topHandler.flags = platform::HostFlag::kNo3dBorder;
    top = LoadPageWithFrame(frame);
    EXPECT_EQ(Text(Call(top, "overflow").value), "visible,visible");
}

TEST_P(GtkWebViewTest, SilentViewShowsNoDialogs) {
    // A dialog would hold up the page, and with it the waiting call, until someone answered. In a
    // silent view confirm() returns false at once, which arrives as a Bool of 0.
    view->SetSilent(true);
    const DocumentId top = Load(Url("/page.html"));
    auto answer = Call(top, "askConfirm");
    ASSERT_EQ(answer.status, Status::Ok);
    EXPECT_EQ(answer.value.type, Type::Bool);
    EXPECT_EQ(answer.value.integer, 0);
}

TEST_P(GtkWebViewTest, PageAreaFollowsPageSizeAndRedraw) {
    GtkWidget* page = GTK_WIDGET(view->EngineView());
    // Looks at the engine's widget inside the view, not at the view's own rectangle. A hidden
    // widget counts as 0 by 0, so the expectations below cover visibility and size in one value.
    auto shownSize = [page]() -> std::pair<int, int> {
        if (!gtk_widget_get_visible(page)) return {0, 0};
        int width = 0;
        int height = 0;
        gtk_widget_get_size_request(page, &width, &height);
        return {width, height};
    };
    EXPECT_EQ(shownSize(), std::make_pair(400, 300));
    EXPECT_EQ(view->GetRect(), platform::Rect::FromSize(10, 20, 400, 300));

    view->SetPageWidth(0);
    view->SetPageHeight(0);
    EXPECT_EQ(shownSize(), std::make_pair(0, 0));
    view->SetPageWidth(300);
    // One side alone is not enough: with the height still 0 the page area stays hidden, though the
    // width is remembered for when the height comes.
    EXPECT_EQ(shownSize(), std::make_pair(0, 0));
    view->SetPageHeight(200);
    EXPECT_EQ(shownSize(), std::make_pair(300, 200));
    view->SetRedraw(false);
    EXPECT_EQ(shownSize(), std::make_pair(0, 0));
    // Turning redraw off hid the page area without forgetting its size, so the 300 by 200 returns
    // without being set again.
    view->SetRedraw(true);
    EXPECT_EQ(shownSize(), std::make_pair(300, 200));
    view->SetPageWidth(900);  // the host clips the page area
    // Clipped to the view's width of 400, while the height, being below 300, stays as it was set.
    EXPECT_EQ(shownSize(), std::make_pair(400, 200));

    EXPECT_TRUE(view->IsVisible());
    view->Show(platform::ShowCommand::Hide);
    EXPECT_FALSE(view->IsVisible());
    view->Show(platform::ShowCommand::Show);
    EXPECT_TRUE(view->IsVisible());
}

// The clearing waits for the engine on the UI thread: it must return, and the
// view must go on loading pages afterwards.
// A crashed page is loaded again in a new process, its bridge on the same
// road; a second crash soon after is left as it is.
TEST_P(GtkWebViewTest, ACrashedPageIsLoadedAgainOnce) {
    DocumentId frame = platform::kNoDocument;
    const DocumentId before = LoadPageWithFrame(frame);
    // Kills all page processes this test program has started, wherever they came from. The ASSERT
    // leaves only the lambda, so the test itself would go on after it.
    const auto crash = [&] {
        const std::vector<pid_t> pages = PageProcesses();
        ASSERT_FALSE(pages.empty());
        for (pid_t pid : pages) kill(pid, SIGKILL);
    };
    crash();
    // A new document id alone is not proof, so the page must also answer a call. That call runs
    // the main loop itself, inside the loop that is asking.
    ASSERT_TRUE(RunUntil([&] {
        return view->TopDocument() != before && view->TopDocument() != platform::kNoDocument &&
               Text(Call(view->TopDocument(), "whoami").value) == "top";
    }));
    const auto roads = view->BridgeRoads();
    EXPECT_EQ(roads.script, GetParam() == Transport::ScriptMessages);

    const DocumentId reloaded = view->TopDocument();
    crash();
    // Long enough for a second reload to have begun. The view must instead give the document up,
    // so calls report NoDocument, and start no new page process.
    RunFor(1500);
    EXPECT_EQ(Call(reloaded, "whoami").status, Status::NoDocument);
    EXPECT_TRUE(PageProcesses().empty());
}

TEST_P(GtkWebViewTest, ClearingTheCacheFinishesAndTheViewGoesOn) {
    // The cleaner clears the default context, which the client's pages use; the engine
    // crashes clearing it while only another context has views.
    if (GetParam() != Transport::Extension) GTEST_SKIP() << "the cache cleaner is the default context's";
    // The page must be shown first, so that the default context has a live view when its cache is
    // cleared.
    ASSERT_NE(Load(Url("/page.html")), platform::kNoDocument);
    platform::gtk::GtkSystem system;
    system.ClearUrlCache();
    EXPECT_NE(Load(Url("/plain.html")), platform::kNoDocument);
}

using Kind = platform::NavigateFailure::Kind;

// Neither the engine's error page nor the server's own page of a failure
// commits; the host is told once, and the page it loads from the report shows.
TEST_P(GtkWebViewTest, FailedPagesAreToldAndTheEnginesErrorPageNeverShows) {
    RefusingPort refusing;
    ASSERT_NE(refusing.Port(), 0);
    struct Case {
        const char* what;
        std::string url;
        Kind kind;
        int status;
    } cases[] = {
        {"refused connection", refusing.Url("/login"), Kind::NoConnection, 0},
        {"server error", Url("/status/503"), Kind::ServerError, 503},
        {"another server error", Url("/status/500"), Kind::ServerError, 500},
    };
    // Loads the host's page from inside the error report, so the view must accept a new load while
    // it is still reporting the old one's failure.
    recorder.onNavigateError = [this](const std::string&) {
        view->LoadHtml("<!doctype html><title>host page</title><script>function mine() { return 1; }</script>");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts a known document on screen first: the failure must be reported against the document
        // still showing, as the failed address never got one.
        const DocumentId shown = Load(Url("/plain.html"));
        // Without this, the host page's completion from the previous case would satisfy the wait
        // at once, and its failure would be counted again.
        recorder.events.clear();
        recorder.failures.clear();
        view->Navigate(c.url);
        ASSERT_TRUE(RunUntil([&] {
            // Pages given to LoadHtml complete under this address, so the wait ends when the
            // host's own page is up.
            const Event* complete = recorder.Find("complete", "about:blank");
            return complete && complete->topLevel;
        }));
        // Leaves time for a second report or a late error page, which the checks for exactly one
        // failure and for the title would then catch.
        RunFor(300);
        ASSERT_EQ(recorder.failures.size(), 1u);
        EXPECT_EQ(recorder.failures[0].kind, c.kind);
        EXPECT_EQ(recorder.failures[0].httpStatus, c.status);
        const Event* error = recorder.Find("error", c.url);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->document, shown);
        EXPECT_EQ(recorder.Find("navigated", c.url), nullptr);
        EXPECT_EQ(recorder.Find("complete", c.url), nullptr);
        // The server's failure page calls itself "server page", so the title tells which of the
        // two is showing.
        EXPECT_STREQ(webkit_web_view_get_title(view->EngineView()), "host page");
        EXPECT_EQ(Call(view->TopDocument(), "mine").status, Status::Ok);
    }
}

TEST_P(GtkWebViewTest, WhatIsNoFailureOfThePlatformIsNotTold) {
    // A client error is the page's own answer: it shows as a page.
    Load(Url("/status/404"));
    // A navigation the host cancels, or one a newer navigation replaces.
    recorder.cancelled = {"blocked"};
    // Not waited for, as it never completes; the load that follows shows that the view has gone
    // on.
    view->Navigate(Url("/blocked.html"));
    Load(Url("/plain.html"));
    view->Navigate(Url("/slow.html"));
    RunFor(100);
    Load(Url("/page.html"));
    // With the 100 ms above, this runs to at least 1900 ms after the slow request, past its 1500
    // ms delay, so its answer would have come by now if it still counted.
    RunFor(1800);
    EXPECT_TRUE(recorder.failures.empty());
    EXPECT_EQ(recorder.Find("complete", Url("/slow.html")), nullptr);
}

// Tests the mapping from a GLib error to a failure on its own, with no network involved. The bool
// says whether the host is to be told at all; where it is false, kind is expected to be Other.
TEST_P(GtkWebViewTest, FailuresAreToldByKind) {
    struct Case {
        const char* what;
        GQuark domain;
        int code;
        bool failure;
        Kind kind;
    } cases[] = {
        {"refused", G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, true, Kind::NoConnection},
        {"unreachable network", G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, true, Kind::NoConnection},
        {"unreachable host", G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, true, Kind::NoConnection},
        {"no such host", G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, true, Kind::NameNotFound},
        {"resolver down", G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE, true, Kind::NameNotFound},
        {"host not found", G_IO_ERROR, G_IO_ERROR_HOST_NOT_FOUND, true, Kind::NameNotFound},
        {"time-out", G_IO_ERROR, G_IO_ERROR_TIMED_OUT, true, Kind::TimedOut},
        {"transport", WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT, true, Kind::Other},
        {"TLS", G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, true, Kind::Other},
        {"cancelled", WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, false, Kind::Other},
        {"stopped by the host", WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE,
         false, Kind::Other},
        {"a download", WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE, false, Kind::Other},
    };
    for (const Case& c : cases) {
        GError* error = g_error_new_literal(c.domain, c.code, c.what);
        platform::NavigateFailure failure;
        // A leftover value that the function must overwrite: these errors come without an HTTP
        // answer, so the status has to be 0 afterwards even if the caller reuses an old struct.
        failure.httpStatus = 7;
        EXPECT_EQ(platform::gtk::NavigateFailureOf(error, failure), c.failure) << c.what;
        EXPECT_EQ(failure.kind, c.kind) << c.what;
        EXPECT_EQ(failure.httpStatus, 0) << c.what;
        g_error_free(error);
    }
    platform::NavigateFailure none;
    // Null, meaning no error, counts as no failure and must not be dereferenced.
    EXPECT_FALSE(platform::gtk::NavigateFailureOf(nullptr, none));
}

// The host's page is a blank document whose script runs; the retry page's
// countdown asks for the retry through a navigation the host can stop.
TEST_P(GtkWebViewTest, TheRetryPageAsksForItsRetryOnItsOwn) {
    RetryPage page;
    page.seconds = 1;
    page.titleUtf8 = "retry";
    // Stops the retry itself, so the test sees the request for it without anything being loaded.
    // The page must use exactly this address, as the wait below looks for it in full.
    recorder.cancelled = {RetryPage::kRetryAddress};
    platform::NavigateFailure failure;
    failure.kind = Kind::NoConnection;
    view->LoadHtml(page.Html("http://127.0.0.1:1/login", failure));
    ASSERT_TRUE(RunUntil([&] {
        const Event* complete = recorder.Find("complete", "about:blank");
        return complete && complete->topLevel;
    }));
    const DocumentId shown = view->TopDocument();
    // Nobody calls the page or clicks in it: after its countdown of one second it navigates by
    // itself, and the host learns of it as of any other navigation.
    ASSERT_TRUE(RunUntil([&] { return recorder.Find("before", RetryPage::kRetryAddress) != nullptr; }));
    RunFor(300);
    EXPECT_STREQ(webkit_web_view_get_title(view->EngineView()), "retry");
    // Stopped: the page stays, nothing failed.
    EXPECT_EQ(view->TopDocument(), shown);
    EXPECT_TRUE(recorder.failures.empty());
}

// Runs the suite once per transport and puts the transport in the test's name, as in
// "Transports/GtkWebViewTest.SilentViewShowsNoDialogs/Extension". GoogleTest requires these
// suffixes to be unique and made of plain letters, digits or underscores, so a new transport needs
// a name of its own here.
INSTANTIATE_TEST_SUITE_P(Transports, GtkWebViewTest,
                         ::testing::Values(Transport::Extension, Transport::ScriptMessages),
                         [](const ::testing::TestParamInfo<Transport>& transport) {
                             return transport.param == Transport::Extension ? "Extension" : "ScriptMessages";
                         });

}  // namespace
