#pragma once

#include <string>

// Whether a web address belongs to the game, judged by its host name only: the
// suffix must never match in a path, a query or a user name. A suffix with a
// port ("127.0.0.1:18765") also needs that port (80 and 443 when the address
// names none).
namespace GameDomain {

// The parts of an http or https address that decide where it goes.
struct Origin {
    std::string scheme;  // lower case
    std::string host;    // lower case, without a trailing dot
    int port = 0;        // the scheme's default when the address names none
};

// False for anything but a well-formed http or https address with a plain host
// (letters, digits, '.', '-', '_', or a bracketed IPv6 literal).
bool ParseOrigin(const std::string& url, Origin& origin);

// The host equals the suffix (a leading dot dropped) or ends with "." and the
// suffix, in any letter case; with a port in the suffix the ports must agree.
bool Contains(const std::string& suffix, const std::string& url);

// Same scheme, host and port.
bool SameOrigin(const std::string& a, const std::string& b);

}  // namespace GameDomain
