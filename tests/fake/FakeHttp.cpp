/*
 * Plays back scripted HTTP answers. OpenUrl logs each request, even one that fails, and gives a
 * connection its own copy of the answer, so later edits to the script don't reach it. Read then
 * walks that copy by offset, without regard to the status.
 */
#include "fake/FakeHttp.h"

#include <algorithm>
#include <cstring>

namespace fake {

namespace {
class FakeConnection : public platform::HttpConnection {
public:
    explicit FakeConnection(FakeHttp::Answer answer) : m_answer(std::move(answer)) {}

    bool QueryStatus(int& status) override {
        if (m_answer.statusUnreadable) return false;
        status = m_answer.status;
        return true;
    }

    long Read(std::uint8_t* buffer, std::size_t size) override {
        const std::size_t total = m_answer.body.size() * m_answer.repeatBody;
        if (m_answer.errorAfter >= 0 && m_offset >= static_cast<std::size_t>(m_answer.errorAfter)) return -1;
        std::size_t count = std::min({size, m_answer.chunk, total - m_offset});
        // Cuts the read at errorAfter, so the bytes before it still arrive: large reads with chunk
        // 1000 and errorAfter 1500 give 1000, 500, then -1.
        if (m_answer.errorAfter >= 0) count = std::min(count, static_cast<std::size_t>(m_answer.errorAfter) - m_offset);
        // The modulo repeats the body; an empty one leaves count at 0, so nothing divides by zero.
        for (std::size_t i = 0; i < count; ++i) buffer[i] = static_cast<std::uint8_t>(m_answer.body[(m_offset + i) % m_answer.body.size()]);
        m_offset += count;
        return static_cast<long>(count);
    }

private:
    FakeHttp::Answer m_answer;
    std::size_t m_offset = 0;
};
}  // namespace

std::unique_ptr<platform::HttpConnection> FakeHttp::OpenUrl(const platform::HttpRequest& request) {
    std::lock_guard<std::mutex> lock(m_mutex);
    requests.push_back(request);
    auto it = answers.find(request.url);
    if (it == answers.end()) return nullptr;
    return std::make_unique<FakeConnection>(it->second);
}

}  // namespace fake
