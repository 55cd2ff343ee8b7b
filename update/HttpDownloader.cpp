/*
 * Copies the body of one HTTP answer into a file piece by piece and deletes the file again if the
 * copy breaks off. The source, limits and stop check are read when Download runs, so they must be
 * set before it. After a success, further calls return true without a new transfer.
 */
#include "update/HttpDownloader.h"

#include <memory>

void HttpDownloader::SetSource(const std::string& url, const std::string& path) {
    m_url = url;
    m_path = path;
}

bool HttpDownloader::FailAndDelete(std::unique_ptr<platform::OutputFile>& file) {
    // Closed first: an open file cannot be deleted everywhere.
    file.reset();
    m_files.Delete(m_path);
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
    if (!connection) return false;

    // The file is made only for a body worth keeping: a refused or failed
    // transfer leaves nothing behind in the program's folder.
    int status = 0;
    if (!connection->QueryStatus(status) || status < 200 || status > 299) return false;
    std::unique_ptr<platform::OutputFile> file = m_files.Create(m_path);
    if (!file) {
        m_error = kErrorCannotCreate;
        return false;
    }

    std::uint8_t piece[kPieceSize];
    std::uint64_t total = 0;
    for (;;) {
        if (m_stopRequested && m_stopRequested()) return FailAndDelete(file);
        const long count = connection->Read(piece, sizeof piece);
        if (count == 0) break;
        // Counted before the write, so a piece that passes the limit is not written: with a limit
        // of 4096, four pieces of 1023 make 4092 and 5 more bytes fail. A negative count is an
        // error and adds nothing.
        total += count > 0 ? static_cast<std::uint64_t>(count) : 0;
        if (count < 0 || static_cast<std::size_t>(count) > sizeof piece || total > m_limits.maxBytes ||
            !file->Write(piece, static_cast<std::size_t>(count))) {
            return FailAndDelete(file);
        }
    }
    // Closed before success is reported, so that the caller can open or lock the file.
    file.reset();
    m_done = true;
    return true;
}
