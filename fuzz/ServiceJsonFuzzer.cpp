// A platform service's body through the JSON reader and the user-name and
// GM-chat-address readers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fake/FakeTextCodec.h"
#include "game/PlatformService.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fake::FakeTextCodec codec;
    Json::Value root;
    if (!ParseServiceJson(std::string(reinterpret_cast<const char*>(data), size), root)) return 0;
    std::string text;
    ReadUserNameAnswer(codec, root, text, 255);
    ReadChatAddressAnswer(codec, root, text);
    return 0;
}
