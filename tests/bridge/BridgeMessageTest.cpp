/*
 * Feeds hand-written JSON to the parsers for page messages and call outcomes, and reads generated
 * call text back with a JSON parser. The cases separate two kinds of bad input: text that is no
 * usable message is refused outright, while a member of the wrong type inside a readable message
 * falls back to an empty or zero value. Size, nesting and argument count are probed past their
 * bounds.
 */
#include "platform/bridge/BridgeMessage.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cmath>
#include <string>

#include "platform/bridge/BridgeLimits.h"

namespace {

using platform::ScriptValue;
using Type = platform::ScriptValue::Type;
using Kind = bridge::BridgeMessage::Kind;

// Wraps an argument list in an otherwise valid external call. The expectation is not fatal, so
// after a refused text the caller still gets a message to inspect.
bridge::BridgeMessage External(const std::string& arguments) {
    bridge::BridgeMessage message;
    const std::string text = R"({"kind":"external","key":"k","name":"JsCallClient","url":"http://a/","args":)" +
                             arguments + "}";
    EXPECT_TRUE(bridge::ParseBridgeMessage(text, message)) << text;
    return message;
}

// Every tag the page-world script writes, and what a forged tag becomes.
TEST(BridgeMessageTest, TaggedArgumentsAreTypedAsScriptWouldType) {
    struct Case {
        const char* tagged;
        Type type;
        // Booleans are reported here too: true is -1, as in a COM VARIANT_BOOL, and false is 0.
        std::int64_t integer;
        double real;
        // The first case passes its length of 5 explicitly, because a string built from the bare
        // literal would stop at the embedded zero character.
        std::u16string text;
    };
    const Case cases[] = {
        {R"({"t":"s","v":"\u5f20\u4e09 \u0000x"})", Type::Bstr, 0, 0, std::u16string(u"张三 \0x", 5)},
        {R"({"t":"i","v":-7})", Type::I4, -7, 0, u""},
        {R"({"t":"i","v":2147483647})", Type::I4, 2147483647, 0, u""},
        {R"({"t":"i","v":3000000000})", Type::Empty, 0, 0, u""},  // forged: no 32-bit integer
        {R"({"t":"r","v":2.5})", Type::R8, 0, 2.5, u""},
        {R"({"t":"r","v":"12345678901234567890"})", Type::R8, 0, 12345678901234567890.0, u""},
        {R"({"t":"r","v":"-Infinity"})", Type::R8, 0, -HUGE_VAL, u""},
        {R"({"t":"b","v":true})", Type::Bool, -1, 0, u""},
        {R"({"t":"b","v":false})", Type::Bool, 0, 0, u""},
        {R"({"t":"b","v":1})", Type::Empty, 0, 0, u""},
        {R"({"t":"n"})", Type::Null, 0, 0, u""},
        {R"({"t":"o"})", Type::Object, 0, 0, u""},
        {R"({"t":"u"})", Type::Empty, 0, 0, u""},
        {R"({"t":"s","v":5})", Type::Empty, 0, 0, u""},
        {R"("plain")", Type::Empty, 0, 0, u""},
    };
    for (const Case& c : cases) {
        const bridge::BridgeMessage message = External(std::string("[") + c.tagged + "]");
        ASSERT_EQ(message.arguments.size(), 1u) << c.tagged;
        const ScriptValue& value = message.arguments[0];
        EXPECT_EQ(value.type, c.type) << c.tagged;
        EXPECT_EQ(value.integer, c.integer) << c.tagged;
        EXPECT_EQ(value.real, c.real) << c.tagged;
        EXPECT_EQ(value.text, c.text) << c.tagged;
    }
    // NaN is unequal to itself, so it cannot sit in the table, whose values are compared with
    // EXPECT_EQ.
    const bridge::BridgeMessage nan = External(R"([{"t":"r","v":"NaN"}])");
    EXPECT_TRUE(std::isnan(nan.arguments.at(0).real));
}

TEST(BridgeMessageTest, ArgumentsBeyondTheBoundAreDropped) {
    std::string list = "[";
    for (int i = 0; i < bridge::kMaxArguments + 5; ++i) list += std::string(i ? "," : "") + R"({"t":"i","v":1})";
    // The surplus five arguments are cut off without refusing the call, since External also
    // expects the parse to succeed.
    EXPECT_EQ(External(list + "]").arguments.size(), static_cast<std::size_t>(bridge::kMaxArguments));
}

TEST(BridgeMessageTest, TextThatIsNoMessageIsRefused) {
    // Valid JSON, but 200 levels deep. It is tried bare and as an object member, because a bare
    // array is refused for its type alone, as [1,2] shows.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    // The filler alone is kMaxMessageBytes long, so the text around it pushes the message over the
    // bound.
    const std::string huge = R"({"kind":"hello","url":")" + std::string(bridge::kMaxMessageBytes, 'x') + "\"}";
    for (const std::string& text : {std::string(), std::string("hello"), std::string("[1,2]"), std::string("\"x\""),
                                    std::string(R"({"kind":"hello"} trailing)"), std::string(R"({"kind":)"), deep,
                                    "{\"a\":" + deep + "}", huge}) {
        bridge::BridgeMessage message;
        EXPECT_FALSE(bridge::ParseBridgeMessage(text, message)) << text.substr(0, 40);
    }
    bridge::BridgeMessage odd;
    // Each member has the wrong type: a number as kind, a list as key, a string as top and an
    // object as args. The message is still accepted, with defaults in their place.
    ASSERT_TRUE(bridge::ParseBridgeMessage(R"({"kind":7,"key":["k"],"top":"yes","args":{"0":1}})", odd));
    EXPECT_EQ(odd.kind, Kind::Unknown);
    EXPECT_TRUE(odd.key.empty());
    EXPECT_FALSE(odd.top);
    EXPECT_TRUE(odd.arguments.empty());
}

TEST(BridgeMessageTest, OutcomesAndCallNumbers) {
    using Status = platform::ScriptCallResult::Status;
    struct Case {
        const char* text;
        Status status;
    };
    // A status that is no string and text that is no JSON both end as Failed, so a waiting caller
    // gets a definite outcome from unreadable input.
    for (const Case& c : {Case{R"({"status":"ok","value":{"t":"i","v":3}})", Status::Ok},
                          Case{R"({"status":"unknown"})", Status::UnknownName}, Case{R"({"status":"gone"})", Status::NoDocument},
                          Case{R"({"status":"failed"})", Status::Failed}, Case{R"({"status":1})", Status::Failed},
                          Case{"not json", Status::Failed}}) {
        EXPECT_EQ(bridge::ParseCallOutcome(c.text).status, c.status) << c.text;
    }
    EXPECT_EQ(bridge::ParseCallOutcome(R"({"status":"ok","value":{"t":"i","v":3}})").value.integer, 3);
    EXPECT_EQ(bridge::ParseCallOutcome(R"({"status":"unknown"})").errorText, bridge::kUnknownNameText);

    // A negative, fractional, quoted or too large id reads as 0 while the message itself is still
    // accepted.
    for (const char* id : {"-1", "1.5", "\"7\"", "1e30"}) {
        bridge::BridgeMessage message;
        ASSERT_TRUE(bridge::ParseBridgeMessage(std::string(R"({"kind":"result","key":"k","status":"ok","id":)") + id +
                                                   "}",
                                               message));
        EXPECT_EQ(message.id, 0u) << id;
    }
}

// The call text is JSON the bridge reads back whole, whatever the strings hold.
TEST(BridgeMessageTest, OutgoingCallsCarryTheirStringsIntact) {
    // Holds characters that could end a string literal or a script block, a backslash, a newline,
    // a non-ASCII letter, and U+2028, which older JavaScript treats as a line end inside literals.
    const std::string tricky = "\"');</script>\\\n\u2028张";
    const std::string text = bridge::OutgoingCallText("a.b", "http://g:1", 42, tricky, {tricky, ""});
    Json::Value call;
    Json::Reader reader;
    ASSERT_TRUE(reader.parse(text, call));
    EXPECT_EQ(call["key"].asString(), "a.b");
    EXPECT_EQ(call["origin"].asString(), "http://g:1");
    EXPECT_EQ(call["id"].asUInt64(), 42u);
    EXPECT_EQ(call["name"].asString(), tricky);
    ASSERT_EQ(call["args"].size(), 2u);
    EXPECT_EQ(call["args"][0].asString(), tricky);
    EXPECT_EQ(call["args"][1].asString(), "");
}

}  // namespace
