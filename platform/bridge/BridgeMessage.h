#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ScriptValue.h"
#include "platform/WebView.h"

namespace bridge {

// One message of a document's bridge to the host (see BridgeScripts.h), as
// read from its JSON text. Fields a kind does not carry stay empty.
struct BridgeMessage {
    enum class Kind { Unknown, Hello, Load, Gone, External, Result };
    Kind kind = Kind::Unknown;
    std::string key;
    std::string url;
    std::string origin;
    bool top = false;
    // External: the name called and its arguments (at most kMaxArguments).
    std::u16string name;
    std::vector<platform::ScriptValue> arguments;
    // Result: the call it answers (0: none) and its outcome.
    std::uint64_t id = 0;
    platform::ScriptCallResult outcome;
};

// False for text that is no message: not JSON, too large, too deep, no object.
bool ParseBridgeMessage(const std::string& text, BridgeMessage& message);

// A page function's answer, {status, value} as JSON text; Failed when it is none.
platform::ScriptCallResult ParseCallOutcome(const std::string& text);

// The text of one call the host hands to a document's bridge: its key and
// origin, the call's number, the function's name and its string arguments (UTF-8).
std::string OutgoingCallText(const std::string& key, const std::string& origin, std::uint64_t id,
                             const std::string& name, const std::vector<std::string>& arguments);

}  // namespace bridge
