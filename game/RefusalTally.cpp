#include "game/RefusalTally.h"

namespace {

constexpr const char* kOtherCallers = "other documents";

bool IsPowerOfTen(std::uint64_t n) {
    while (n >= 10 && n % 10 == 0) n /= 10;
    return n == 1;
}

}  // namespace

std::string RefusalTally::Count(const std::string& caller, const std::string& name) {
    const bool known = m_counts.count(caller) != 0;
    const std::string& key = known || m_counts.size() < kMaxCallers ? caller : kOtherCallers;
    const std::uint64_t count = ++m_counts[key];
    if (count == 1) return "refused window.external." + name + " from " + key;
    if (!IsPowerOfTen(count)) return std::string();
    return std::to_string(count) + " calls to window.external refused from " + key + " so far";
}
