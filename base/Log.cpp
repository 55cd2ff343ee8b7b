#include "base/Log.h"

#include <chrono>
#include <ctime>

#include "base/Unicode.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace {

// Paths are in the system's encoding of file names (the ANSI code page on
// Windows, UTF-8 elsewhere), as everywhere in the program.
void RenameReplacing(const std::string& from, const std::string& to) {
    std::remove(to.c_str());
    std::rename(from.c_str(), to.c_str());
}

std::string LocalTime() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(text + length, sizeof text - length, ".%03d", static_cast<int>(millis));
    return text;
}

// Two runs of a game (a restart overlaps the run that started it) share its
// log: each line says whose it is.
std::string ProcessNumber() {
#ifdef _WIN32
    return std::to_string(_getpid());
#else
    return std::to_string(getpid());
#endif
}

// What would break the line, hide itself or reorder what a reader sees.
bool MustEscape(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) ||      // C0, DEL, C1 (U+0085 ends lines too)
           c == 0x2028 || c == 0x2029 ||                // line and paragraph separators
           c == 0x061C || c == 0x200E || c == 0x200F ||  // bidi marks
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);  // bidi embeddings and isolates
}

std::string Hex(unsigned value, int minDigits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", minDigits, value);
    return text;
}

// One piece of the line: a code point as it is or escaped, or an invalid byte escaped.
std::string LogUnit(const std::string& text, std::size_t at, std::size_t& length) {
    char32_t c = 0;
    length = DecodeUtf8At(text, at, c);
    if (length == 0) {
        length = 1;
        return "\\x" + Hex(static_cast<unsigned char>(text[at]), 2);
    }
    if (MustEscape(c)) return "\\u{" + Hex(static_cast<unsigned>(c), 1) + "}";
    return text.substr(at, length);
}

}  // namespace

Log::~Log() { Close(); }

Log& Log::Process() {
    // Never destroyed: workers may still write while the process ends.
    static Log* log = new Log;
    return *log;
}

bool Log::Open(const std::string& path, std::size_t maxBytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) return false;
    if (m_file) std::fclose(m_file);
    m_file = file;
    m_path = path;
    m_maxBytes = maxBytes;
    std::fseek(m_file, 0, SEEK_END);
    const long size = std::ftell(m_file);
    m_size = size > 0 ? static_cast<std::size_t>(size) : 0;
    while (!m_waiting.empty()) {
        Append(m_waiting.front());
        m_waiting.pop_front();
    }
    return true;
}

void Log::Close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

std::string LoggableText(const std::string& text, std::size_t maxBytes) {
    std::string line;
    for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
        const std::string unit = LogUnit(text, at, length);
        if (line.size() + unit.size() > maxBytes) break;
        line += unit;
    }
    return line;
}

void Log::Write(const std::string& area, const std::string& text) {
    const std::string line = LocalTime() + " " + ProcessNumber() + " [" + LoggableText(area) + "] " +
                             LoggableText(text) + "\n";
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_file) {
        Append(line);
        return;
    }
    if (m_waiting.size() == kMaxWaitingLines) m_waiting.pop_front();
    m_waiting.push_back(line);
}

void Log::Append(const std::string& line) {
    RotateIfFull(line.size());
    if (!m_file) return;
    if (std::fwrite(line.data(), 1, line.size(), m_file) == line.size()) m_size += line.size();
    // Flushed at once: the process may end without running destructors.
    std::fflush(m_file);
}

void Log::RotateIfFull(std::size_t nextBytes) {
    if (m_size == 0 || m_size + nextBytes <= m_maxBytes) return;
    std::fclose(m_file);
    RenameReplacing(m_path, m_path + ".1");
    m_file = std::fopen(m_path.c_str(), "ab");
    m_size = 0;
}

void LogLine(const std::string& area, const std::string& text) { Log::Process().Write(area, text); }

std::string LoggableAddress(const std::string& url) {
    std::string address = url.substr(0, url.find_first_of("?#"));
    const std::size_t scheme = address.find("://");
    const std::size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t hostEnd = address.find('/', hostStart);
    const std::size_t at = address.rfind('@', hostEnd == std::string::npos ? std::string::npos : hostEnd);
    if (at != std::string::npos && at >= hostStart) address.erase(hostStart, at + 1 - hostStart);
    return address;
}
