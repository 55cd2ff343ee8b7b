#include "update/HttpDownloader.h"

#include <memory>

void HttpDownloader::SetSource(const std::string& url, const std::string& path) {
    m_url = url;
    m_path = path;
}

bool HttpDownloader::FailAndDelete() {
    if (m_files.Exists(m_path)) m_files.Delete(m_path);
    return false;
}

bool HttpDownloader::Download() {
    if (m_done) return true;

    platform::HttpRequest request;
    request.url = m_url;
    request.userAgent = m_userAgent;
    request.reload = true;
    request.connectTimeoutMs = m_limits.connectTimeoutMs;
    request.totalTimeoutMs = m_limits.totalTimeoutMs;
    std::unique_ptr<platform::HttpConnection> connection = m_http.OpenUrl(request);
    if (!connection) return FailAndDelete();

    int status = 0;
    if (!connection->QueryStatus(status)) return false;

    std::unique_ptr<platform::OutputFile> file = m_files.Create(m_path);
    if (!file) {
        m_error = kErrorCannotCreate;
        return false;
    }
    if (status < 200 || status > 299) return false;

    std::uint8_t piece[kPieceSize];
    std::uint64_t total = 0;
    for (;;) {
        if (m_stopRequested && m_stopRequested()) {
            file.reset();
            return FailAndDelete();
        }
        const long count = connection->Read(piece, sizeof piece);
        if (count == 0) break;
        total += count > 0 ? static_cast<std::uint64_t>(count) : 0;
        // The file is closed before it is deleted: an open file cannot be deleted everywhere.
        if (count < 0 || static_cast<std::size_t>(count) > sizeof piece || total > m_limits.maxBytes ||
            !file->Write(piece, static_cast<std::size_t>(count))) {
            file.reset();
            return FailAndDelete();
        }
    }
    file.reset();
    m_done = true;
    return true;
}
