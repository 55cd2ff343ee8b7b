#pragma once

#include <json/value.h>

#include <vector>

#include "game/ServerListDlg.h"
#include "platform/System.h"

// The entries of a server-list answer, in its order; bad entries are left out,
// and at most CSERVERLISTDLG::kMaxServers are kept.
std::vector<ServerEntry> ParseServerList(platform::TextCodec& codec, const Json::Value& root);
