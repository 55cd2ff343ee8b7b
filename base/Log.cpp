#include "base/Log.h"

#include <chrono>
#include <ctime>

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

std::string OneLine(const std::string& text) {
    std::string line = text.substr(0, Log::kMaxLineBytes);
    for (char& c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = ' ';
    }
    return line;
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

void Log::Write(const std::string& area, const std::string& text) {
    const std::string line = LocalTime() + " " + ProcessNumber() + " [" + OneLine(area) + "] " + OneLine(text) + "\n";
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
