#include "platform/gtk/GtkHttp.h"

#include <functional>

#include <curl/curl.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace platform::gtk {

namespace {

// Above this much unread body the transfer pauses until Read catches up.
constexpr std::size_t kBufferLimit = 256 * 1024;
constexpr int kPollMs = 250;

bool StartsWithNoCase(const char* text, std::size_t size, const char* prefix) {
    const std::size_t length = std::strlen(prefix);
    return size >= length && curl_strnequal(text, prefix, length);
}

class CurlConnection : public platform::HttpConnection {
public:
    explicit CurlConnection(std::function<bool()> stopRequested)
        : m_multi(curl_multi_init()), m_easy(curl_easy_init()), m_stopRequested(std::move(stopRequested)) {}

    ~CurlConnection() override {
        if (m_multi && m_easy && m_added) curl_multi_remove_handle(m_multi, m_easy);
        if (m_easy) curl_easy_cleanup(m_easy);
        if (m_multi) curl_multi_cleanup(m_multi);
        if (m_headers) curl_slist_free_all(m_headers);
    }

    CurlConnection(const CurlConnection&) = delete;
    CurlConnection& operator=(const CurlConnection&) = delete;

    // Starts the transfer and runs it until the final status is known; false on
    // an internet error.
    bool Open(const platform::HttpRequest& request) {
        if (!m_multi || !m_easy || !Configure(request)) return false;
        if (curl_multi_add_handle(m_multi, m_easy) != CURLM_OK) return false;
        m_added = true;
        while (!m_headersDone && !m_finished) Step();
        // A transfer that ended before its status is an internet error.
        return m_headersDone;
    }

    bool QueryStatus(int& status) override {
        if (m_status <= 0) return false;
        status = static_cast<int>(m_status);
        return true;
    }

    long Read(std::uint8_t* buffer, std::size_t size) override {
        if (size == 0) return 0;
        while (m_offset == m_buffer.size() && !m_finished) {
            m_buffer.clear();
            m_offset = 0;
            if (m_paused) {
                m_paused = false;
                curl_easy_pause(m_easy, CURLPAUSE_CONT);
            }
            if (m_offset == m_buffer.size()) Step();
        }
        if (m_offset == m_buffer.size()) return m_result == CURLE_OK ? 0 : -1;
        const std::size_t count = std::min({size, m_buffer.size() - m_offset, static_cast<std::size_t>(LONG_MAX)});
        std::memcpy(buffer, m_buffer.data() + m_offset, count);
        m_offset += count;
        return static_cast<long>(count);
    }

private:
    bool Configure(const platform::HttpRequest& request) {
        bool ok = curl_easy_setopt(m_easy, CURLOPT_URL, request.url.c_str()) == CURLE_OK;
        ok = ok && curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
        ok = ok && curl_easy_setopt(m_easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
        ok = ok && curl_easy_setopt(m_easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
        ok = ok && curl_easy_setopt(m_easy, CURLOPT_MAXREDIRS, GtkHttp::kMaxRedirects) == CURLE_OK;
        ok = ok && curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
        ok = ok && curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &CurlConnection::OnBody) == CURLE_OK;
        ok = ok && curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this) == CURLE_OK;
        ok = ok && curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, &CurlConnection::OnHeader) == CURLE_OK;
        ok = ok && curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, this) == CURLE_OK;
        if (!request.userAgent.empty()) {
            ok = ok && curl_easy_setopt(m_easy, CURLOPT_USERAGENT, request.userAgent.c_str()) == CURLE_OK;
        }
        if (request.connectTimeoutMs > 0) {
            ok = ok && curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeoutMs)) ==
                           CURLE_OK;
        }
        if (request.totalTimeoutMs > 0) {
            ok = ok && curl_easy_setopt(m_easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.totalTimeoutMs)) == CURLE_OK;
        }
        if (request.reload) {
            // Caches between here and the server must go to the origin too.
            m_headers = curl_slist_append(m_headers, "Cache-Control: no-cache");
            m_headers = curl_slist_append(m_headers, "Pragma: no-cache");
            ok = ok && m_headers && curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_headers) == CURLE_OK;
        }
        return ok;
    }

    // One round of the transfer: waits for the socket (bounded) and moves data.
    void Step() {
        if (m_stopRequested && m_stopRequested()) {
            Finish(CURLE_ABORTED_BY_CALLBACK);
            return;
        }
        int running = 0;
        if (curl_multi_perform(m_multi, &running) != CURLM_OK) {
            Finish(CURLE_RECV_ERROR);
            return;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == m_easy) Finish(message->data.result);
        }
        if (m_finished || m_headersDone || m_offset < m_buffer.size()) return;
        if (curl_multi_poll(m_multi, nullptr, 0, kPollMs, nullptr) != CURLM_OK) Finish(CURLE_RECV_ERROR);
    }

    void Finish(CURLcode result) {
        m_finished = true;
        m_result = result;
        long status = 0;
        curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
        if (result == CURLE_OK) {
            m_status = status;
            m_headersDone = true;
        }
    }

    // Header lines of every response on the way; the block of the response
    // that is not followed any further fixes the status.
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
        auto* connection = static_cast<CurlConnection*>(self);
        const std::size_t length = size * count;
        if (StartsWithNoCase(data, length, "HTTP/")) connection->m_sawLocation = false;
        if (StartsWithNoCase(data, length, "Location:")) connection->m_sawLocation = true;
        const bool blankLine = (length == 2 && data[0] == '\r' && data[1] == '\n') || (length == 1 && data[0] == '\n');
        if (blankLine) {
            long status = 0;
            curl_easy_getinfo(connection->m_easy, CURLINFO_RESPONSE_CODE, &status);
            const bool interim = status >= 100 && status < 200;
            const bool followed = status >= 300 && status < 400 && connection->m_sawLocation;
            if (!interim && !followed) {
                connection->m_status = status;
                connection->m_headersDone = true;
            }
        }
        return length;
    }

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self) {
        auto* connection = static_cast<CurlConnection*>(self);
        // Bodies of followed redirects never come here: a body is the final response's.
        if (!connection->m_headersDone) {
            curl_easy_getinfo(connection->m_easy, CURLINFO_RESPONSE_CODE, &connection->m_status);
            connection->m_headersDone = true;
        }
        if (connection->m_buffer.size() - connection->m_offset >= kBufferLimit) {
            connection->m_paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        connection->m_buffer.append(data, size * count);
        return size * count;
    }

    CURLM* m_multi;
    CURL* m_easy;
    std::function<bool()> m_stopRequested;
    curl_slist* m_headers = nullptr;
    bool m_added = false;
    bool m_headersDone = false;
    bool m_sawLocation = false;
    bool m_finished = false;
    bool m_paused = false;
    CURLcode m_result = CURLE_OK;
    long m_status = 0;
    std::string m_buffer;
    std::size_t m_offset = 0;
};

}  // namespace

std::unique_ptr<platform::HttpConnection> GtkHttp::OpenUrl(const platform::HttpRequest& request) {
    auto connection = std::make_unique<CurlConnection>(m_stopRequested);
    if (!connection->Open(request)) return nullptr;
    return connection;
}

}  // namespace platform::gtk
