/*
 * Turns the JSON text passed between host and page script into typed structures and back. Incoming
 * text first goes through one gate for size, nesting and shape, then its members are read one by
 * one. A missing or mistyped member becomes an empty, false or zero value instead of an error, so
 * success means only that the text was a JSON object. Whole messages and bare call outcomes share
 * the same outcome reader, and no state is kept between calls.
 */
#include "platform/bridge/BridgeMessage.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "base/Unicode.h"
#include "platform/bridge/BridgeLimits.h"

namespace bridge {

namespace {

using platform::ScriptValue;
using Status = platform::ScriptCallResult::Status;

// The size test comes before any parsing, which bounds the work: 8 * 65536 + 4096 = 528384 bytes
// still pass, one more fails. The root must be an object because the callers look members up by
// name, which JsonCpp refuses on arrays and scalars.
bool ParseJson(const std::string& text, Json::Value& root) {
    if (text.size() > kMaxMessageBytes) return false;
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = 16;
    // With a repeated key the last value wins.
    builder["rejectDupKeys"] = false;
    // Text after the closing brace fails the parse.
    builder["failIfExtra"] = true;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    try {
        return reader->parse(text.data(), text.data() + text.size(), &root, nullptr) && root.isObject();
    } catch (const Json::Exception&) {
        return false;  // nested past the limit
    }
}

std::string StringMember(const Json::Value& object, const char* name) {
    const Json::Value& member = object[name];
    // The type test matters: asString alone would turn the number 5 into "5".
    return member.isString() ? member.asString() : std::string();
}

// A number a script wrote as text: NaN, the infinities, a big integer.
double NumberFromText(const std::string& text) {
    if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (text == "Infinity") return std::numeric_limits<double>::infinity();
    if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
    // Big integers round to the nearest double: "9007199254740993" gives 9007199254740992. Text
    // that starts with no number gives 0.
    return std::strtod(text.c_str(), nullptr);
}

// A tagged value, typed as a VARIANT would be.
ScriptValue FromTagged(const Json::Value& tagged) {
    ScriptValue value;
    if (!tagged.isObject()) return value;
    const std::string type = StringMember(tagged, "t");
    const Json::Value& raw = tagged["v"];
    if (type == "s" && raw.isString()) {
        value = ScriptValue::String(Utf8ToUtf16(raw.asString()));
    } else if (type == "i" && raw.isInt()) {
        value = ScriptValue::Number(raw.asInt());
    } else if (type == "r" && raw.isNumeric()) {
        value = ScriptValue::Real(raw.asDouble());
    } else if (type == "r" && raw.isString()) {
        value = ScriptValue::Real(NumberFromText(raw.asString()));
    } else if (type == "b" && raw.isBool()) {
        value.type = ScriptValue::Type::Bool;
        value.integer = raw.asBool() ? -1 : 0;  // VARIANT_TRUE is -1
    } else if (type == "n") {
        value.type = ScriptValue::Type::Null;
    } else if (type == "o") {
        // Only the fact that it was an object is kept; "v" is ignored.
        value.type = ScriptValue::Type::Object;
    }
    // Still Empty when tag and value disagree: "i" with 3000000000 does not fit 32 bits and is not
    // retried as a real.
    return value;
}

platform::ScriptCallResult OutcomeOf(const Json::Value& answer) {
    platform::ScriptCallResult result;
    const std::string status = StringMember(answer, "status");
    if (status == "ok") {
        result.status = Status::Ok;
        result.value = FromTagged(answer["value"]);
    } else if (status == "unknown") {
        result.status = Status::UnknownName;
        result.errorText = kUnknownNameText;
    } else if (status == "gone") {
        result.status = Status::NoDocument;
    } else {
        // Also reached when the status is absent or unrecognised.
        result.status = Status::Failed;
    }
    return result;
}

BridgeMessage::Kind KindOf(const std::string& kind) {
    using Kind = BridgeMessage::Kind;
    if (kind == "hello") return Kind::Hello;
    if (kind == "load") return Kind::Load;
    if (kind == "gone") return Kind::Gone;
    if (kind == "external") return Kind::External;
    if (kind == "result") return Kind::Result;
    return Kind::Unknown;
}

// Negative, fractional, textual or absent ids all give 0.
std::uint64_t CallNumber(const Json::Value& id) {
    if (!id.isNumeric() || !id.isUInt64()) return 0;
    return id.asUInt64();
}

}  // namespace

bool ParseBridgeMessage(const std::string& text, BridgeMessage& message) {
    // Clears what a reused message held, so a failed parse leaves only defaults.
    message = BridgeMessage{};
    Json::Value root;
    if (!ParseJson(text, root)) return false;
    message.kind = KindOf(StringMember(root, "kind"));
    message.key = StringMember(root, "key");
    message.url = StringMember(root, "url");
    message.origin = StringMember(root, "origin");
    message.top = root["top"].isBool() && root["top"].asBool();
    message.name = Utf8ToUtf16(StringMember(root, "name"));
    const Json::Value& arguments = root["args"];
    if (arguments.isArray()) {
        // Arguments past the limit are dropped without failing the message: of 20, the first 16
        // are kept.
        const Json::ArrayIndex count = std::min<Json::ArrayIndex>(arguments.size(), kMaxArguments);
        for (Json::ArrayIndex i = 0; i < count; ++i) message.arguments.push_back(FromTagged(arguments[i]));
    }
    if (message.kind == BridgeMessage::Kind::Result) {
        message.id = CallNumber(root["id"]);
        message.outcome = OutcomeOf(root);
    }
    return true;
}

// Unreadable text gives the default result, whose status is Failed.
platform::ScriptCallResult ParseCallOutcome(const std::string& text) {
    Json::Value root;
    if (!ParseJson(text, root)) return platform::ScriptCallResult{};
    return OutcomeOf(root);
}

std::string OutgoingCallText(const std::string& key, const std::string& origin, std::uint64_t id,
                             const std::string& name, const std::vector<std::string>& arguments) {
    Json::Value call(Json::objectValue);
    call["key"] = key;
    call["origin"] = origin;
    call["id"] = Json::UInt64(id);
    call["name"] = name;
    // Typed as an array from the start, so a call without arguments sends [] and not null.
    Json::Value list(Json::arrayValue);
    for (const std::string& argument : arguments) list.append(argument);
    call["args"] = list;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, call);
}

}  // namespace bridge
