#pragma once

#include <json/value.h>

#include <string>

#include "platform/Http.h"
#include "platform/System.h"
#include "skin/SkinRecords.h"

// The platform's signed services: 1 user name, 2 GM chat address, 3 server list.
namespace PlatformService {
inline constexpr int kUserName = 1;
inline constexpr int kGmChatAddress = 2;
inline constexpr int kServerList = 3;

// A service that does not answer within these bounds is given up.
inline constexpr int kConnectTimeoutMs = 3000;
inline constexpr int kTotalTimeoutMs = 8000;
// Far above any answer of these services.
inline constexpr std::size_t kMaxAnswerBytes = 1024 * 1024;
// These answers are two or three levels deep; a deeper one is hostile.
inline constexpr int kMaxJsonDepth = 64;
}  // namespace PlatformService

// The signature of a request of the given type: MD5 of platform, gkey, skey, the
// type and "#" and the shared key, as raw texts.
std::string SignPlatformRequest(const GlobalSettings& globals, int type);

// "urlplatform?platform=…&gkey=…&skey=…&type=N&sign=…". The values are
// percent-encoded so that none can add or change a parameter; the signature is
// computed over the raw values, as the service checks it after decoding.
std::string BuildSignedAddress(const GlobalSettings& globals, int type);

// The outcome of a GET whose answer is JSON.
struct ServiceAnswer {
    enum class Status { Ok, InternetError, HttpError, NotJson };
    Status status = Status::InternetError;
    int httpStatus = 0;  // as the server sent it; 0 when none was read
    Json::Value root;
};

// Parses a service's body as JSON (comments allowed, nesting bounded). False,
// with root null, for anything else.
bool ParseServiceJson(const std::string& body, Json::Value& root);

// GETs the address with the service time-outs and parses the body as JSON
// (comments allowed). A status outside 200-299 is HttpError; a body over the
// size cap counts as an internet error.
ServiceAnswer FetchServiceJson(platform::Http& http, const std::string& address);

// The user name of a user-name answer: errno is a string reading 0 and
// data.user_name a string that fits maxBytes in the OEM code page.
bool ReadUserNameAnswer(platform::TextCodec& codec, const Json::Value& root, std::string& oemName,
                        std::size_t maxBytes);

// The GM chat page of a GM-chat-address answer: data.gsurl, a web address that
// fits its field in the OEM code page.
bool ReadChatAddressAnswer(platform::TextCodec& codec, const Json::Value& root, std::string& address);
