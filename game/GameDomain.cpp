/*
 * Breaks a web address into scheme, host and port, and compares those parts with a configured
 * suffix or with another address. Contains and SameOrigin both go through ParseOrigin, so an
 * address it cannot read matches nothing, not even itself. The helpers above it do the character
 * work, and nothing is kept between calls.
 */
#include "game/GameDomain.h"

#include <cctype>

namespace GameDomain {

namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Writes port only on success, so a caller's default survives a refusal. The cap of five digits
// keeps value at 99999 or less, which cannot overflow an int; the range test then refuses 0 and
// 65536 upwards.
bool ParsePort(const std::string& digits, int& port) {
    if (digits.empty() || digits.size() > 5) return false;
    int value = 0;
    for (const char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return false;
    port = value;
    return true;
}

// Brackets are checked for their characters only, not for a valid IPv6 form; "[]" is refused by
// the size test.
bool IsPlainHost(const std::string& host) {
    if (host.empty()) return false;
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') return false;
        for (std::size_t i = 1; i + 1 < host.size(); ++i) {
            const char c = host[i];
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
        }
        return true;
    }
    for (const char c : host) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') return false;
    }
    return true;
}

// "host" or "host:port" as typed in a skin; false when the port is malformed.
bool SplitHostPort(const std::string& text, std::string& host, int& port, bool& hasPort) {
    // A colon counts as the port separator only after the closing bracket: "[::1]" has no port,
    // "[::1]:81" has port 81. Without a port, the caller's port stays untouched.
    const std::size_t colon = text.rfind(':');
    const std::size_t bracket = text.rfind(']');
    hasPort = colon != std::string::npos && (bracket == std::string::npos || colon > bracket);
    host = hasPort ? text.substr(0, colon) : text;
    return !hasPort || ParsePort(text.substr(colon + 1), port);
}

// The size test must come first, or the unsigned subtraction would wrap.
bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// On false, origin may be partly filled and must not be used.
bool ParseOrigin(const std::string& url, Origin& origin) {
    const std::size_t colon = url.find(':');
    if (colon == std::string::npos) return false;
    origin.scheme = Lower(url.substr(0, colon));
    if (origin.scheme != "http" && origin.scheme != "https") return false;
    // The engine reads a backslash as a slash in web addresses: both end the authority.
    std::size_t start = colon + 1;
    while (start < url.size() && (url[start] == '/' || url[start] == '\\') && start < colon + 3) ++start;
    if (start != colon + 3) return false;
    const std::size_t end = url.find_first_of("/\\?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::size_t at = authority.rfind('@');
    if (at != std::string::npos) authority.erase(0, at + 1);

    bool hasPort = false;
    // Set before the split, which overwrites it only when the address names a port.
    origin.port = origin.scheme == "https" ? 443 : 80;
    if (!SplitHostPort(authority, origin.host, origin.port, hasPort)) return false;
    origin.host = Lower(origin.host);
    if (!origin.host.empty() && origin.host.back() == '.') origin.host.pop_back();
    return IsPlainHost(origin.host);
}

bool Contains(const std::string& suffix, const std::string& url) {
    Origin origin;
    if (!ParseOrigin(url, origin)) return false;
    std::string domain;
    int port = 0;
    bool hasPort = false;
    if (!SplitHostPort(suffix, domain, port, hasPort)) return false;
    domain = Lower(domain);
    if (!domain.empty() && domain.front() == '.') domain.erase(0, 1);
    if (!domain.empty() && domain.back() == '.') domain.pop_back();
    if (domain.empty() || (hasPort && port != origin.port)) return false;
    // The added dot keeps the match on a label boundary: suffix "b.c" accepts "b.c" and "a.b.c"
    // but not "ab.c".
    return origin.host == domain || EndsWith(origin.host, "." + domain);
}

bool SameOrigin(const std::string& a, const std::string& b) {
    Origin first;
    Origin second;
    return ParseOrigin(a, first) && ParseOrigin(b, second) && first.scheme == second.scheme &&
           first.host == second.host && first.port == second.port;
}

}  // namespace GameDomain
