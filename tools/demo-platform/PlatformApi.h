#pragma once

#include <string>

// The values of one request to /api/platform, percent-decoded.
struct PlatformQuery {
    std::string platform;
    std::string gkey;
    std::string skey;
    std::string type;
    std::string sign;
};

struct PlatformReply {
    std::string json;     // the body
    std::string verdict;  // for the request log: "type=1 sign=ok"
};

// MD5 of platform + gkey + skey + type + "#" + the shared key, over the decoded
// values: what a client signs.
std::string ExpectedSignature(const PlatformQuery& query, const std::string& signKey);

// The service's answer. A missing or wrong signature gives errno "1" whatever
// the type; type 1 the user name, 2 the GM chat address, 3 the server list,
// anything else errno "2". origin ("http://127.0.0.1:18765") starts every
// address handed out.
PlatformReply AnswerPlatform(const PlatformQuery& query, const std::string& signKey, const std::string& userName,
                             const std::string& origin);

// Percent-encodes everything but the unreserved characters.
std::string EncodeQueryValue(const std::string& text);
