#pragma once

#include <json/value.h>

#include <string>
#include <vector>

#include "game/ServerListDlg.h"
#include "platform/System.h"

// The entries of a server-list answer, in its order; bad entries are left out,
// and so are servers outside the game domain (their pages would never show).
// At most CSERVERLISTDLG::kMaxServers are kept.
std::vector<ServerEntry> ParseServerList(platform::TextCodec& codec, const Json::Value& root,
                                         const std::string& gameDomain);
