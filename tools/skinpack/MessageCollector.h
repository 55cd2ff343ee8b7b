#pragma once

#include <string>
#include <vector>

#include "skin/StartupReporter.h"

// Keeps the client's start-up messages so the tool can print them as its own.
class MessageCollector : public StartupReporter {
public:
    void ReportStartupFailure(const std::string& textUtf8) override { m_messages.push_back(textUtf8); }

    bool Empty() const { return m_messages.empty(); }
    // The message of the step that failed last, or the fallback when the client was silent.
    std::string LastOr(const std::string& fallback) const { return m_messages.empty() ? fallback : m_messages.back(); }

private:
    std::vector<std::string> m_messages;
};
