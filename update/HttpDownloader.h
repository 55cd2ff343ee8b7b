#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/FileSystem.h"
#include "platform/Http.h"

// Bounds of one transfer, so that an endless or stalled server can neither fill
// the disk nor hold the update thread forever. A longer body fails the transfer.
struct DownloadLimits {
    std::uint64_t maxBytes;
    int connectTimeoutMs;
    int totalTimeoutMs;
};

// A connection is made in well under 15 s when the server is there at all, proxies
// included. Thirty minutes for 64 MiB still allows an average of 37 KB/s, far more
// time than an executable of a few MiB needs on a slow line.
inline constexpr DownloadLimits kExecutableLimits{64ull * 1024 * 1024, 15000, 30 * 60 * 1000};
// The version file is one short line: 4 KiB is plenty and half a minute generous.
inline constexpr DownloadLimits kVersionFileLimits{4096, 15000, 30000};
// A detached signature is a few hundred bytes at most (RSA-4096: 512).
inline constexpr DownloadLimits kSignatureLimits{4096, 15000, 30000};

// One transfer of an address into a local file.
class HttpDownloader {
public:
    static constexpr int kErrorCannotCreate = 4;
    static constexpr std::size_t kPieceSize = 1023;

    HttpDownloader(platform::Http& http, platform::FileSystem& files) : m_http(http), m_files(files) {}

    void SetSource(const std::string& url, const std::string& path);
    void SetLimits(const DownloadLimits& limits) { m_limits = limits; }
    // Asked before each piece: true ends the download as a failure.
    void SetStopCheck(std::function<bool()> stopRequested) { m_stopRequested = std::move(stopRequested); }
    void SetUserAgent(const std::string& userAgent) { m_userAgent = userAgent; }

    // Open, read the status and, on a 2xx status only, create the file and copy
    // the body into it. Any failure (status, internet error or time-out, a
    // failed write, a body over the limit, a stop) leaves no file. True once done.
    bool Download();

    int GetError() const { return m_error; }
    bool IsDone() const { return m_done; }

private:
    bool FailAndDelete(std::unique_ptr<platform::OutputFile>& file);

    platform::Http& m_http;
    platform::FileSystem& m_files;
    std::string m_url;
    std::string m_path;
    std::string m_userAgent;
    DownloadLimits m_limits = kExecutableLimits;
    std::function<bool()> m_stopRequested;
    int m_error = 0;
    bool m_done = false;
};
