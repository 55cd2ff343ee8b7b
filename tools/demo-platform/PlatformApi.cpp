/*
 * Answers signed requests to the demo platform with a JSON body and a short verdict for the log.
 * AnswerPlatform recomputes the signature from the decoded query values and the shared key, and
 * only after a match looks at the type to build the reply. No state is kept between calls, so the
 * same arguments give the same reply.
 */
#include "tools/demo-platform/PlatformApi.h"

#include <json/value.h>
#include <json/writer.h>

#include <cctype>

#include "base/Escape.h"
#include "game/Ccommon.h"

namespace {

struct DemoServer {
    const char* number;
    const char* name;
};

constexpr DemoServer kServers[] = {
    {"1", "1服 晨曦"}, {"2", "2服 烈焰"}, {"3", "3服 星河"}, {"4", "4服 苍穹"}, {"5", "5服 龙吟"},
};

// Empty indentation puts the document on one line; emitUTF8 writes names such as 1服 晨曦 as they are
// instead of as escape sequences.
std::string Compact(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

Json::Value Failure(const char* errorNumber, const char* message) {
    Json::Value root(Json::objectValue);
    root["errno"] = errorNumber;
    root["msg"] = message;
    return root;
}

// Hex digits in either case are the same signature.
bool SameSignature(const std::string& expected, const std::string& given) {
    // Equal lengths are settled first, so the loop can index both strings with one counter.
    if (expected.size() != given.size()) return false;
    unsigned char difference = 0;
    for (std::string::size_type i = 0; i < expected.size(); ++i) {
        // Only the given side is lowered: 'AB' matches 'ab', provided the expected digest is in
        // lower case.
        difference |= static_cast<unsigned char>(expected[i] ^
                                                 std::tolower(static_cast<unsigned char>(given[i])));
    }
    return difference == 0;
}

}  // namespace

std::string EncodeQueryValue(const std::string& text) { return PercentEncode(text); }

std::string ExpectedSignature(const PlatformQuery& query, const std::string& signKey) {
    return Ccommon::Md5Hex(query.platform + query.gkey + query.skey + query.type + "#" + signKey);
}

PlatformReply AnswerPlatform(const PlatformQuery& query, const std::string& signKey, const std::string& userName,
                             const std::string& origin) {
    PlatformReply reply;
    reply.verdict = "type=" + EncodeQueryValue(query.type);
    if (query.sign.empty() || !SameSignature(ExpectedSignature(query, signKey), query.sign)) {
        reply.verdict += query.sign.empty() ? " sign=missing" : " sign=bad";
        reply.json = Compact(Failure("1", "bad sign"));
        return reply;
    }
    reply.verdict += " sign=ok";

    Json::Value root(Json::objectValue);
    root["errno"] = "0";
    // data refers into root, so assigning a new root for an unknown type drops what it pointed at;
    // it must not be used after that.
    Json::Value& data = root["data"] = Json::Value(Json::objectValue);
    if (query.type == "1") {
        data["user_name"] = userName;
    } else if (query.type == "2") {
        data["gsurl"] = origin + "/gm?skey=" + EncodeQueryValue(query.skey);
    } else if (query.type == "3") {
        Json::Value& servers = data["servers"] = Json::Value(Json::arrayValue);
        for (const DemoServer& server : kServers) {
            Json::Value entry(Json::objectValue);
            entry["name"] = server.name;
            entry["url"] = origin + "/game/enter?skey=" + server.number + "&uid=demo";
            servers.append(entry);
        }
    } else {
        reply.verdict += " unknown-type";
        root = Failure("2", "unknown type");
    }
    reply.json = Compact(root);
    return reply;
}
