#include "platform/gtk/GtkHttp.h"
#include "platform/gtk/GObjectOwner.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

namespace platform::gtk {

namespace {

// The most body held at once: one piece, refilled when the caller has taken it.
constexpr std::size_t kPieceBytes = 64 * 1024;
constexpr gint64 kPollUs = 250 * 1000;
constexpr gint64 kNoDeadline = 0;
constexpr int kClosingRounds = 100;
// A GET expects no interim (1xx) answer; a few are let through, as HTTP allows
// several, and more end the request: libsoup reads them back to back while
// the socket has more, so a server sending them without end would otherwise
// keep the request from ever reaching its checks.
constexpr int kMaxInterimAnswers = 8;
// Relaxed, as the other systems' HTTP is: a stray '%' in a skin's address is
// sent as it stands, spaces and non-ASCII bytes are escaped.
constexpr GUriFlags kUriFlags = static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS | G_URI_FLAGS_PARSE_RELAXED);

template <typename T>
using Object = GObjectOwner<T>;
using Uri = GOwner<GUri, g_uri_unref>;

// The connection's context is the thread-default one while a call runs, so
// that libsoup's work and callbacks stay on it, whichever thread calls.
class ContextScope {
public:
    explicit ContextScope(GMainContext* context) : m_context(context) { g_main_context_push_thread_default(context); }
    ~ContextScope() { g_main_context_pop_thread_default(m_context); }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    GMainContext* m_context;
};

bool IsWebAddress(GUri* uri) {
    const char* scheme = g_uri_get_scheme(uri);
    const char* host = g_uri_get_host(uri);
    const bool web = scheme && (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0);
    return web && host && *host;
}

// Any 3xx with a Location is followed, as browsers do.
bool IsFollowed(guint status, const char* location) {
    return status >= 300 && status < 400 && location && *location;
}

gint64 DeadlineAfter(int ms) { return ms > 0 ? g_get_monotonic_time() + gint64{ms} * 1000 : kNoDeadline; }

gboolean KeepWaiting(gpointer) { return G_SOURCE_REMOVE; }

class SoupConnection : public platform::HttpConnection {
public:
    SoupConnection(const platform::HttpRequest& request, std::function<bool()> stopRequested)
        : m_request(request),
          m_stopRequested(std::move(stopRequested)),
          m_context(g_main_context_new()),
          m_cancellable(g_cancellable_new()),
          m_totalDeadline(DeadlineAfter(request.totalTimeoutMs)) {}

    ~SoupConnection() override {
        {
            ContextScope scope(m_context);
            g_cancellable_cancel(m_cancellable.get());
            Wait();
            DropBody();
            m_message.reset();
            m_session.reset();
            // Closing may leave work queued on the context; run it (boundedly)
            // before the context goes.
            for (int round = 0; round < kClosingRounds && g_main_context_iteration(m_context, FALSE); ++round) {
            }
        }
        g_main_context_unref(m_context);
    }

    SoupConnection(const SoupConnection&) = delete;
    SoupConnection& operator=(const SoupConnection&) = delete;

    // Sends the request and follows redirects until the final status is
    // known; false on an internet error.
    bool Open() {
        ContextScope scope(m_context);
        if (!StartSession()) return false;
        Uri uri(g_uri_parse(m_request.url.c_str(), kUriFlags, nullptr));
        for (int redirects = 0; uri && IsWebAddress(uri.get()); ++redirects) {
            if (!Send(uri.get())) return false;
            const guint status = soup_message_get_status(m_message.get());
            const char* location =
                soup_message_headers_get_one(soup_message_get_response_headers(m_message.get()), "Location");
            if (!IsFollowed(status, location)) {
                if (!HasOneLength()) return false;
                m_status = static_cast<int>(status);
                m_expectedBytes = DeclaredLength();
                return true;
            }
            if (redirects == GtkHttp::kMaxRedirects) return false;
            uri.reset(g_uri_parse_relative(soup_message_get_uri(m_message.get()), location, kUriFlags, nullptr));
        }
        return false;
    }

    bool QueryStatus(int& status) override {
        if (m_status <= 0) return false;
        status = m_status;
        return true;
    }

    long Read(std::uint8_t* buffer, std::size_t size) override {
        if (size == 0) return 0;
        if (m_offset == m_pieceSize && !m_ended) Fill();
        if (m_offset == m_pieceSize) return m_failed ? -1 : 0;
        const std::size_t count = std::min({size, m_pieceSize - m_offset, static_cast<std::size_t>(LONG_MAX)});
        std::memcpy(buffer, m_piece.data() + m_offset, count);
        m_offset += count;
        return static_cast<long>(count);
    }

private:
    bool StartSession() {
        // Made while the private context is the thread's default: libsoup ties
        // the session to it. No inactivity time-out of its own: ours bound it.
        m_session.reset(soup_session_new_with_options("timeout", 0u, nullptr));
        if (!m_session) return false;
        // The body arrives as the server sent it; nothing asks for compression.
        soup_session_remove_feature_by_type(m_session.get(), SOUP_TYPE_CONTENT_DECODER);
        return true;
    }

    // Different lengths leave the body's end to a guess: the answer is
    // malformed (libsoup would pick one).
    bool HasOneLength() const {
        const char* list = soup_message_headers_get_list(soup_message_get_response_headers(m_message.get()),
                                                         "Content-Length");
        if (!list) return true;
        gchar** lengths = g_strsplit(list, ",", -1);
        bool same = true;
        for (gchar** length = lengths; *length; ++length) {
            same = same && std::strcmp(g_strstrip(*length), g_strstrip(lengths[0])) == 0;
        }
        g_strfreev(lengths);
        return same;
    }

    // libsoup takes a body that ends early as whole when the server said it
    // would close: the length it declared tells a cut body from a whole one.
    // A 204 or 304 has no body, whatever length it names.
    goffset DeclaredLength() const {
        const guint status = soup_message_get_status(m_message.get());
        SoupMessageHeaders* headers = soup_message_get_response_headers(m_message.get());
        const bool bodiless = status == SOUP_STATUS_NO_CONTENT || status == SOUP_STATUS_NOT_MODIFIED;
        return !bodiless && soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH
                   ? soup_message_headers_get_content_length(headers)
                   : -1;
    }

    // A body left unread is not drained (a server could send one without
    // end): its message is ended and its connection closed first.
    void DropBody() {
        if (!m_body) return;
        if (m_session) soup_session_abort(m_session.get());
        m_body.reset();
    }

    // One request of the chain, until its headers are in.
    bool Send(GUri* uri) {
        DropBody();
        m_message.reset(soup_message_new_from_uri(SOUP_METHOD_GET, uri));
        if (!m_message) return false;
        // Redirects are followed here, so that each new address is checked.
        soup_message_add_flags(m_message.get(), SOUP_MESSAGE_NO_REDIRECT);
        SoupMessageHeaders* headers = soup_message_get_request_headers(m_message.get());
        // Set on the message, not the session, which would add its own name.
        if (!m_request.userAgent.empty()) soup_message_headers_replace(headers, "User-Agent", m_request.userAgent.c_str());
        if (m_request.reload) {
            // Caches between here and the server must go to the origin too.
            soup_message_headers_replace(headers, "Cache-Control", "no-cache");
            soup_message_headers_replace(headers, "Pragma", "no-cache");
        }
        // The request is written once connected (TLS included): the connect
        // time-out ends there.
        m_connectDeadline = DeadlineAfter(m_request.connectTimeoutMs);
        g_signal_connect(m_message.get(), "wrote-headers", G_CALLBACK(&SoupConnection::OnConnected), this);
        m_interimAnswers = 0;
        g_signal_connect(m_message.get(), "got-informational", G_CALLBACK(&SoupConnection::OnInterimAnswer), this);
        m_pending = true;
        soup_session_send_async(m_session.get(), m_message.get(), G_PRIORITY_DEFAULT, m_cancellable.get(),
                                &SoupConnection::OnSent, this);
        Wait();
        return m_body != nullptr;
    }

    void Fill() {
        ContextScope scope(m_context);
        m_piece.resize(kPieceBytes);
        m_offset = 0;
        m_pieceSize = 0;
        m_pending = true;
        g_input_stream_read_async(m_body.get(), m_piece.data(), m_piece.size(), G_PRIORITY_DEFAULT, m_cancellable.get(),
                                  &SoupConnection::OnRead, this);
        Wait();
    }

    // Runs the private context until the step under way completes, waking at
    // least every kPollUs to ask the stop check and the time-outs; either
    // cancels the step, which then completes as failed.
    void Wait() {
        while (m_pending) {
            if (!g_cancellable_is_cancelled(m_cancellable.get()) && MustEnd()) g_cancellable_cancel(m_cancellable.get());
            GSource* tick = g_timeout_source_new(static_cast<guint>(WaitUs() / 1000 + 1));
            g_source_set_callback(tick, &KeepWaiting, nullptr, nullptr);
            g_source_attach(tick, m_context);
            g_main_context_iteration(m_context, TRUE);
            g_source_destroy(tick);
            g_source_unref(tick);
        }
    }

    bool MustEnd() const {
        const gint64 now = g_get_monotonic_time();
        const bool late = (m_totalDeadline != kNoDeadline && now >= m_totalDeadline) ||
                          (m_connectDeadline != kNoDeadline && now >= m_connectDeadline);
        return late || (m_stopRequested && m_stopRequested());
    }

    gint64 WaitUs() const {
        const gint64 now = g_get_monotonic_time();
        gint64 wait = kPollUs;
        for (const gint64 deadline : {m_totalDeadline, m_connectDeadline}) {
            if (deadline != kNoDeadline) wait = std::min(wait, std::max<gint64>(deadline - now, 0));
        }
        return wait;
    }

    static void OnConnected(SoupMessage*, gpointer self) {
        static_cast<SoupConnection*>(self)->m_connectDeadline = kNoDeadline;
    }

    // Runs inside libsoup's reading, which may not return to Wait in between:
    // the time-outs and the stop check are asked here too.
    static void OnInterimAnswer(SoupMessage*, gpointer self) {
        auto* connection = static_cast<SoupConnection*>(self);
        if (++connection->m_interimAnswers > kMaxInterimAnswers || connection->MustEnd()) {
            g_cancellable_cancel(connection->m_cancellable.get());
        }
    }

    static void OnSent(GObject* session, GAsyncResult* result, gpointer self) {
        auto* connection = static_cast<SoupConnection*>(self);
        connection->m_body.reset(soup_session_send_finish(SOUP_SESSION(session), result, nullptr));
        connection->m_pending = false;
    }

    static void OnRead(GObject* stream, GAsyncResult* result, gpointer self) {
        auto* connection = static_cast<SoupConnection*>(self);
        const gssize count = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, nullptr);
        if (count > 0) {
            connection->m_pieceSize = static_cast<std::size_t>(count);
            connection->m_receivedBytes += count;
        } else {
            connection->m_ended = true;
            const bool cut = connection->m_expectedBytes >= 0 && connection->m_receivedBytes < connection->m_expectedBytes;
            connection->m_failed = count < 0 || cut;
        }
        connection->m_pending = false;
    }

    platform::HttpRequest m_request;
    std::function<bool()> m_stopRequested;
    GMainContext* m_context;
    Object<GCancellable> m_cancellable;
    Object<SoupSession> m_session;
    Object<SoupMessage> m_message;
    Object<GInputStream> m_body;
    gint64 m_totalDeadline;
    gint64 m_connectDeadline = kNoDeadline;
    int m_interimAnswers = 0;
    bool m_pending = false;
    int m_status = 0;
    std::vector<std::uint8_t> m_piece;
    std::size_t m_pieceSize = 0;
    std::size_t m_offset = 0;
    bool m_ended = false;
    bool m_failed = false;
    goffset m_expectedBytes = -1;  // -1: the body's end decides
    goffset m_receivedBytes = 0;
};

}  // namespace

std::unique_ptr<platform::HttpConnection> GtkHttp::OpenUrl(const platform::HttpRequest& request) {
    auto connection = std::make_unique<SoupConnection>(request, m_stopRequested);
    if (!connection->Open()) return nullptr;
    return connection;
}

}  // namespace platform::gtk
