/*
 * Keeps one counter per pair of caller and name, and returns a line when a counter reaches a power
 * of ten.
 */
#include "game/RefusalTally.h"

namespace {

constexpr const char* kOtherCallers = "other documents";

bool IsPowerOfTen(std::uint64_t n) {
    while (n >= 10 && n % 10 == 0) n /= 10;
    return n == 1;
}

}  // namespace

std::string RefusalTally::Count(const std::string& caller, const std::string& name) {
    const bool known = m_counts.count({caller, name}) != 0;
    // With the map full, a known pair keeps its own counter; a new one shares kOtherCallers, still
    // separately per name.
    const std::string& who = known || m_counts.size() < kMaxCallers ? caller : kOtherCallers;
    const std::uint64_t count = ++m_counts[{who, name}];
    if (count == 1) return "refused window.external." + name + " from " + who;
    if (!IsPowerOfTen(count)) return std::string();
    return std::to_string(count) + " calls to window.external." + name + " refused from " + who + " so far";
}
