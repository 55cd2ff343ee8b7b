#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

// Counts the window.external calls refused per calling document and name, so
// that the log shows the first one in full and then only a count at 10, 100,
// 1000, …: a frame that calls in a loop would otherwise push every other line
// out of the log within a second.
class RefusalTally {
public:
    // Documents and names counted one by one; further documents share a count.
    static constexpr std::size_t kMaxCallers = 64;

    // Counts a refusal of name for caller (its loggable address) and returns
    // the log line it calls for, or "" for none.
    std::string Count(const std::string& caller, const std::string& name);

private:
    std::map<std::pair<std::string, std::string>, std::uint64_t> m_counts;
};
