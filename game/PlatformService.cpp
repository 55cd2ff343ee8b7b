/*
 * Builds the signed request addresses, fetches an answer over HTTP and reads checked values out of
 * its JSON. FetchServiceJson gathers the whole body first, then has ParseServiceJson turn it into
 * the root that the two answer readers take. No state is kept between calls. The fetch returns
 * only when its connection has answered or failed, so the caller waits that long.
 */
#include "game/PlatformService.h"

#include <json/reader.h>

#include <memory>

#include "base/Escape.h"
#include "base/LeadingNumber.h"
#include "game/Ccommon.h"
#include "game/ServiceText.h"

std::string SignPlatformRequest(const GlobalSettings& globals, int type) {
    return Ccommon::Md5Hex(std::string(globals.platform) + globals.gkey + globals.skey + std::to_string(type) + "#" +
                           globals.sign);
}

std::string BuildSignedAddress(const GlobalSettings& globals, int type) {
    return std::string(globals.urlplatform) + "?platform=" + PercentEncode(globals.platform) +
           "&gkey=" + PercentEncode(globals.gkey) + "&skey=" + PercentEncode(globals.skey) +
           "&type=" + std::to_string(type) + "&sign=" + SignPlatformRequest(globals, type);
}

namespace {

// Collects the body until a read returns 0, its end. A negative read gives false and leaves the
// part read so far in body.
bool ReadBody(platform::HttpConnection& connection, std::string& body) {
    std::uint8_t chunk[1023];
    for (;;) {
        const long read = connection.Read(chunk, sizeof chunk);
        if (read < 0) return false;
        if (read == 0) return true;
        body.append(reinterpret_cast<const char*>(chunk), static_cast<std::size_t>(read));
        // Tested after the append, so body can overshoot the cap by at most one chunk, 1023 bytes;
        // exactly 1048576 bytes still pass.
        if (body.size() > PlatformService::kMaxAnswerBytes) return false;
    }
}

}  // namespace

bool ParseServiceJson(const std::string& body, Json::Value& root) {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["collectComments"] = false;
    builder["stackLimit"] = PlatformService::kMaxJsonDepth;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    // The reader throws when the nesting passes its limit; such an answer is no answer.
    try {
        if (reader->parse(body.data(), body.data() + body.size(), &root, &errors)) return true;
    } catch (const Json::Exception&) {
    }
    // A failed parse may have left part of a tree in root; the reset keeps callers from reading
    // it.
    root = Json::Value();
    return false;
}

ServiceAnswer FetchServiceJson(platform::Http& http, const std::string& address) {
    // Status starts as InternetError, so the plain returns below, for no connection and for a
    // broken or oversized body, need not set it. In the latter case httpStatus still holds the
    // server's number, such as 200.
    ServiceAnswer answer;
    platform::HttpRequest request;
    request.url = address;
    request.connectTimeoutMs = PlatformService::kConnectTimeoutMs;
    request.totalTimeoutMs = PlatformService::kTotalTimeoutMs;
    std::unique_ptr<platform::HttpConnection> connection = http.OpenUrl(request);
    if (!connection) return answer;

    int status = 0;
    if (!connection->QueryStatus(status)) {
        answer.status = ServiceAnswer::Status::HttpError;
        return answer;
    }
    answer.httpStatus = status;
    if (status < 200 || status >= 300) {
        answer.status = ServiceAnswer::Status::HttpError;
        return answer;
    }
    std::string body;
    if (!ReadBody(*connection, body)) return answer;

    answer.status = ParseServiceJson(body, answer.root) ? ServiceAnswer::Status::Ok : ServiceAnswer::Status::NotJson;
    return answer;
}

bool ReadUserNameAnswer(platform::TextCodec& codec, const Json::Value& root, std::string& oemName,
                        std::size_t maxBytes) {
    oemName.clear();
    if (!root.isObject()) return false;
    // On a const object a missing key yields a null value and adds nothing, so the type tests also
    // cover absent members. The isObject test must come first, because a lookup by name is not
    // valid on an array or a plain value.
    const Json::Value& error = root["errno"];
    // The JSON number 0 is refused here; errno must be a string.
    if (!error.isString() || ReadLeadingNumber(error.asCString()) != 0) return false;
    const Json::Value& data = root["data"];
    if (!data.isObject() || !data["user_name"].isString()) return false;
    return ServiceTextToOem(codec, data["user_name"].asString(), oemName, maxBytes);
}

bool ReadChatAddressAnswer(platform::TextCodec& codec, const Json::Value& root, std::string& address) {
    address.clear();
    if (!root.isObject()) return false;
    const Json::Value& data = root["data"];
    if (!data.isObject() || !data["gsurl"].isString()) return false;
    // The page gets window.external: only a web page may be loaded there.
    if (ServiceTextToOem(codec, data["gsurl"].asString(), address) && IsWebAddress(address)) return true;
    // The conversion may have filled address before IsWebAddress refused it.
    address.clear();
    return false;
}
