#pragma once

#include <json/value.h>

#include <string>
#include <vector>

#include "platform/System.h"

// One server of the switch list.
struct ServerEntry {
    char address[256] = {};  // the game page of that server
    char name[256] = {};     // what the list and the panel show
    char extra[256] = {};    // not used by the panel
};

// Far more servers than a game runs; an answer cannot make the list endless.
inline constexpr std::size_t kMaxServerEntries = 10000;

// The entries of a server-list answer, in its order; bad entries are left out,
// and so are servers outside the game domain (their pages would never show).
// At most kMaxServerEntries are kept.
std::vector<ServerEntry> ParseServerList(platform::TextCodec& codec, const Json::Value& root,
                                         const std::string& gameDomain);
