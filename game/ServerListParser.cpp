/*
 * Turns a server-list answer into fixed-size entries. The answer as a whole is checked first, and
 * a wrong shape or a nonzero errno gives an empty list; after that each item stands alone, so a
 * bad one costs only itself.
 */
#include "game/ServerListParser.h"

#include "base/FixedText.h"
#include "base/LeadingNumber.h"
#include "game/GameDomain.h"
#include "game/ServiceText.h"

std::vector<ServerEntry> ParseServerList(platform::TextCodec& codec, const Json::Value& root,
                                         const std::string& gameDomain) {
    std::vector<ServerEntry> servers;
    if (!root.isObject()) return servers;
    const Json::Value& status = root["errno"];
    if (!status.isString() || ReadLeadingNumber(status.asString().c_str()) != 0) return servers;
    const Json::Value& data = root["data"];
    if (!data.isObject() || !data["servers"].isArray()) return servers;
    for (const Json::Value& item : data["servers"]) {
        // Counts the entries kept, not the items seen: skipped items do not use up the limit.
        if (servers.size() >= kMaxServerEntries) break;
        if (!item.isObject() || !item["name"].isString() || !item["url"].isString()) continue;
        std::string name;
        std::string address;
        if (!ServiceTextToOem(codec, item["name"].asString(), name) || name.empty()) continue;
        if (!ServiceTextToOem(codec, item["url"].asString(), address) || !IsWebAddress(address)) continue;
        if (!GameDomain::Contains(gameDomain, address)) continue;
        // Made only once every test has passed; extra stays zeroed.
        ServerEntry entry;
        CopyFixedText(entry.name, name.c_str());
        CopyFixedText(entry.address, address.c_str());
        servers.push_back(entry);
    }
    return servers;
}

