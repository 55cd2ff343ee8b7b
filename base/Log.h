#pragma once

#include <cstddef>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>

// A text log for whoever supports the player: one line per event, with the
// local time, the process number and an area ("start", "service", "update", "page"). Lines written
// before the log has its file wait in memory, so start-up steps taken before the
// game's name is known still reach it. The file is rotated at a fixed size: the
// full one becomes "<path>.1", replacing the older one. Any thread.
class Log {
public:
    static constexpr std::size_t kDefaultMaxBytes = 1024 * 1024;
    static constexpr std::size_t kMaxWaitingLines = 256;
    static constexpr std::size_t kMaxLineBytes = 2048;

    Log() = default;
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // The log of this process.
    static Log& Process();

    // Writes the waiting lines to path (in the encoding of file names) and every later one. false: the
    // file cannot be opened; lines then keep waiting for another path.
    bool Open(const std::string& path, std::size_t maxBytes = kDefaultMaxBytes);
    void Close();
    const std::string& Path() const { return m_path; }

    // Both texts go through LoggableText, so one event stays one readable
    // line whatever a page or a service sent.
    void Write(const std::string& area, const std::string& text);

private:
    void Append(const std::string& line);
    void RotateIfFull(std::size_t nextBytes);

    std::mutex m_mutex;
    std::FILE* m_file = nullptr;
    std::string m_path;
    std::size_t m_maxBytes = kDefaultMaxBytes;
    std::size_t m_size = 0;
    std::deque<std::string> m_waiting;
};

// Log lines are UTF-8. Valid text stays as it is (Chinese included); controls
// (C0, DEL, C1), line and paragraph separators and bidirectional controls
// become \u{85} (the code point in hex), each byte that is no valid UTF-8
// becomes \xNN. The result is cut to maxBytes, never inside a character or an
// escape.
std::string LoggableText(const std::string& text, std::size_t maxBytes = Log::kMaxLineBytes);

// Log::Process().Write(area, text).
void LogLine(const std::string& area, const std::string& text);

// An address as the log may show it: scheme, host, port and path. The query,
// the fragment and any user name or password go, since they carry sessions,
// keys and signatures.
std::string LoggableAddress(const std::string& url);
