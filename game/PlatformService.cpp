#include "game/PlatformService.h"

#include <json/reader.h>

#include <memory>

#include "game/Ccommon.h"

std::string SignPlatformRequest(const GlobalSettings& globals, int type) {
    return Ccommon::Md5Hex(std::string(globals.platform) + globals.gkey + globals.skey + std::to_string(type) + "#" +
                           globals.sign);
}

std::string PercentEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' ||
                                byte == '~';
        if (unreserved) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string BuildSignedAddress(const GlobalSettings& globals, int type) {
    return std::string(globals.urlplatform) + "?platform=" + PercentEncode(globals.platform) +
           "&gkey=" + PercentEncode(globals.gkey) + "&skey=" + PercentEncode(globals.skey) +
           "&type=" + std::to_string(type) + "&sign=" + SignPlatformRequest(globals, type);
}

namespace {

bool ReadBody(platform::HttpConnection& connection, std::string& body) {
    std::uint8_t chunk[1023];
    for (;;) {
        const long read = connection.Read(chunk, sizeof chunk);
        if (read < 0) return false;
        if (read == 0) return true;
        body.append(reinterpret_cast<const char*>(chunk), static_cast<std::size_t>(read));
        if (body.size() > PlatformService::kMaxAnswerBytes) return false;
    }
}

}  // namespace

ServiceAnswer FetchServiceJson(platform::Http& http, const std::string& address) {
    ServiceAnswer answer;
    platform::HttpRequest request;
    request.url = address;
    request.connectTimeoutMs = PlatformService::kConnectTimeoutMs;
    request.totalTimeoutMs = PlatformService::kTotalTimeoutMs;
    std::unique_ptr<platform::HttpConnection> connection = http.OpenUrl(request);
    if (!connection) return answer;

    int status = 0;
    if (!connection->QueryStatus(status) || status < 200 || status >= 300) {
        answer.status = ServiceAnswer::Status::HttpError;
        return answer;
    }
    std::string body;
    if (!ReadBody(*connection, body)) return answer;

    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    const bool parsed = reader->parse(body.data(), body.data() + body.size(), &answer.root, &errors);
    answer.status = parsed ? ServiceAnswer::Status::Ok : ServiceAnswer::Status::NotJson;
    return answer;
}
