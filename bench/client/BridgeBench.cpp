// bridge-bench PAGE [TRIPS]: the client's script bridge, timed. The gtk
// backend's web view, under the browser host every window uses, shows PAGE
// (bridge-page.html, served on loopback); each window.external.JsCallClient
// ('ping', n) of the page reaches the host's external object, which answers
// by CWebPage::CallScript("pong", n + 1), TRIPS times after a warm-up. Prints
// the rate and the cycle times seen by the host, as minimal-bridge.c does.

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "LoopbackServer.h"
#include "browser/WebBrowserEx.h"
#include "browser/WebPage.h"
#include "platform/gtk/GtkPlatform.h"

namespace {

constexpr long kWarmUp = 200;
constexpr int kBrowserId = 100;

double Percentile(const std::vector<gint64>& sorted, double p) {
    const auto rank = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size()))));
    return static_cast<double>(sorted[rank - 1]) / 1000.0;
}

// Serves as browser event sink, external object and window event receiver at once. The loaded page
// triggers Pong(0); from then on each ping arrives in Invoke, which answers with the next number
// until Finish ends the modal loop.
class BridgeBench : public CWebBrowserEvents, public platform::ScriptExternal, public platform::WindowEvents {
public:
    // Room for all cycles is reserved now, so the vector does not reallocate during a timed trip.
    BridgeBench(platform::Ui& ui, long trips) : m_ui(ui), m_trips(trips) { m_cycles.reserve(trips); }

    bool Start(const std::string& url) {
        platform::TopLevelSpec spec;
        spec.rect = platform::Rect::FromSize(0, 0, 800, 600);
        m_window = m_ui.CreatePopupWindow(spec, *this);
        if (!m_window || !m_browser.Create(m_ui, m_window.get(), spec.rect, kBrowserId, true, *this)) return false;
        // The external object is in place before the page is asked for.
        m_browser.SetExternalDispatch(this);
        m_browser.AttachUIController(false);
        m_browser.SetSilent(true);
        m_browser.Navigate(url);
        return true;
    }
    // Needs a Start that returned true, as it dereferences the window.
    void Run() { m_ui.RunModal(*m_window); }
    bool Failed() const { return m_failed; }

    void OnDocumentComplete(int, platform::DocumentId document, const std::string&, bool topLevel) override {
        // Frames report completion as well; only the first top-level one may start the exchange,
        // since another Pong(0) would reset m_next.
        if (!topLevel || m_started) return;
        m_started = true;
        m_page.SetDocument(m_browser.GetWindow(), document);
        Pong(0);
    }

    std::vector<std::u16string> Names() const override { return {u"JsCallClient"}; }
    bool HasName(const std::u16string& name) const override { return name == u"JsCallClient"; }

    void Invoke(const platform::ScriptCaller&, const std::u16string&,
                const std::vector<platform::ScriptValue>& arguments) override {
        const gint64 now = g_get_monotonic_time();
        long n = -1;
        // The number counts only as a string. Otherwise n stays -1, which m_next never is, and the
        // run ends as out of order.
        if (arguments.size() == 2 && arguments[1].type == platform::ScriptValue::Type::Bstr) {
            const std::string text(arguments[1].text.begin(), arguments[1].text.end());
            n = std::strtol(text.c_str(), nullptr, 10);
        }
        if (n != m_next) return Finish("a ping out of order");
        // Ping 200 starts the clock and ping 201 closes the first cycle; with 2000 trips the run
        // ends at ping 2200 with 2000 cycles.
        if (n == kWarmUp) m_first = now;
        if (n > kWarmUp) m_cycles.push_back(now - m_last);
        m_last = now;
        if (n == kWarmUp + m_trips) return Finish(nullptr);
        // A page that pings from inside its pong function re-enters Invoke before Pong returns;
        // the counter records how deep that goes.
        ++m_depth;
        m_maxDepth = std::max(m_maxDepth, m_depth);
        Pong(n + 1);
        --m_depth;
    }

private:
    void Pong(long n) {
        // Set before the call, because the next ping may arrive while CallScript is still running.
        m_next = n;
        platform::ScriptValue result;
        if (!m_page.CallScript("pong", &result, std::to_string(n).c_str())) Finish(m_page.GetLastError().c_str());
    }

    void Finish(const char* error) {
        // The first outcome stands: later pings or script errors change nothing, and EndModal is
        // called once.
        if (m_finished) return;
        m_finished = true;
        if (error) {
            std::fprintf(stderr, "bridge-bench: %s\n", error);
            m_failed = true;
        } else {
            std::sort(m_cycles.begin(), m_cycles.end());
            // Exactly m_trips cycles lie between these two times: 2000 trips in 0.5 s print as
            // rate 4000.
            const double seconds = static_cast<double>(m_last - m_first) / 1e6;
            std::printf("trips %ld rate %.0f p50_ms %.3f p99_ms %.3f\n", m_trips, static_cast<double>(m_trips) / seconds,
                        Percentile(m_cycles, 0.50), Percentile(m_cycles, 0.99));
            // The host answers from inside the page's call; deeper would mean calls pile up.
            if (m_maxDepth > 1) std::fprintf(stderr, "bridge-bench: calls nested %d deep\n", m_maxDepth);
        }
        m_ui.EndModal(*m_window);
    }

    platform::Ui& m_ui;
    long m_trips;
    // Declared before m_browser and so destroyed after it.
    std::unique_ptr<platform::TopWindow> m_window;
    CWebBrowserEx m_browser;
    CWebPage m_page;
    bool m_started = false;
    bool m_finished = false;
    bool m_failed = false;
    // The number the next ping has to carry.
    long m_next = 0;
    int m_depth = 0;
    int m_maxDepth = 0;
    gint64 m_first = 0;
    gint64 m_last = 0;
    std::vector<gint64> m_cycles;
};

}  // namespace

int main(int argc, char** argv) {
    // Has to come before gtk_init_check, which opens the display.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "bridge-bench: no X11 display\n");
        return 2;
    }
    // gtk_init_check has by now removed the GTK options it knows, so argv holds the program's own
    // arguments.
    if (argc < 2) {
        std::fprintf(stderr, "usage: bridge-bench PAGE [TRIPS]\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::stringstream page;
    page << file.rdbuf();
    // The stream state shows a file that did not open; an empty one is caught by its text.
    if (!file || page.str().empty()) {
        std::fprintf(stderr, "bridge-bench: cannot read %s\n", argv[1]);
        return 2;
    }
    // Text that is no number gives 0, raised to 1, so Percentile has at least one sample.
    const long trips = std::max(1L, argc > 2 ? std::strtol(argv[2], nullptr, 10) : 2000L);

    gtktest::LoopbackServer server;
    // The handler holds page by reference; page is declared before the server and so outlives it.
    server.Routes().Get("/bridge-page.html", [&page](const httplib::Request&, httplib::Response& response) {
        response.set_content(page.str(), "text/html");
    });
    if (!server.Start()) {
        std::fprintf(stderr, "bridge-bench: cannot serve the page on loopback\n");
        return 2;
    }
    platform::gtk::GtkPlatform platform;
    // bench keeps a reference to the platform's Ui, so the platform is declared first and
    // destroyed later.
    BridgeBench bench(platform.GetUi(), trips);
    if (!bench.Start(server.Url("/bridge-page.html"))) {
        std::fprintf(stderr, "bridge-bench: no web view\n");
        return 2;
    }
    bench.Run();
    // 1 is a run that broke off; 2 is used above for failures before it.
    return bench.Failed() ? 1 : 0;
}
