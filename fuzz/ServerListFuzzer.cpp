// A server-list service's body through the JSON reader and the list parser.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fake/FakeTextCodec.h"
#include "game/PlatformService.h"
#include "game/ServerListParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fake::FakeTextCodec codec;
    Json::Value root;
    if (!ParseServiceJson(std::string(reinterpret_cast<const char*>(data), size), root)) return 0;
    for (const ServerEntry& entry : ParseServerList(codec, root, "velmoraquillon.com")) {
        // Every kept entry is a terminated, non-empty name and a web address.
        if (!entry.name[0] || std::strlen(entry.address) >= sizeof entry.address) __builtin_trap();
    }
    return 0;
}
