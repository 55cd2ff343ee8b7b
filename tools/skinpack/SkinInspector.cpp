/*
 * Turns a parsed skin configuration into one JSON tree. DescribeSkin is the entry point: it reads
 * the configuration through its getters and hands each list to DescribeList, which calls a
 * function per entry and collects the results in an array. Texts pass through the caller's codec
 * on the way, so the tree holds UTF-8, while numbers are stored as they are.
 */
#include "tools/skinpack/SkinInspector.h"

#include "skin/SkinConfig.h"
#include "tools/skinpack/GlobalFields.h"
#include "tools/skinpack/TextCodec.h"

namespace {

// The keys come from the field tables, so a setting added to GlobalNumbers or GlobalTexts shows up
// here without a change. webEngine is set after both loops and so wins over an entry of the same
// name.
Json::Value DescribeGlobals(const GlobalSettings& g, TextCodec& codec) {
    Json::Value out(Json::objectValue);
    for (const NumberField& field : GlobalNumbers(g)) out[field.key] = field.value;
    for (const TextField& field : GlobalTexts(g)) out[field.key] = codec.ToUtf8(field.value);
    // The engine as the client reads it: anything but "edge" is "ie".
    out["webEngine"] = g.webEngine == WebEngineName::Edge ? "edge" : "ie";
    return out;
}

Json::Value DescribeLink(const LinkEntry& link, TextCodec& codec) {
    Json::Value out(Json::objectValue);
    out["url"] = codec.ToUtf8(link.url);
    out["x"] = link.x;
    out["y"] = link.y;
    out["width"] = link.width;
    out["height"] = link.height;
    out["type"] = link.type;
    return out;
}

Json::Value DescribeMenu(const MenuEntry& menu, TextCodec& codec) {
    Json::Value out(Json::objectValue);
    out["title"] = codec.ToUtf8(menu.title);
    out["type"] = menu.type;
    out["shortCut"] = menu.shortCut;
    return out;
}

Json::Value DescribeGamePic(const GamePicEntry& pic) {
    Json::Value out(Json::objectValue);
    out["x"] = pic.x;
    out["y"] = pic.y;
    out["width"] = pic.width;
    out["height"] = pic.height;
    out["interval"] = pic.interval;
    out["count"] = pic.count;
    return out;
}

Json::Value DescribeGameButton(const GameButtonEntry& button, TextCodec& codec) {
    Json::Value out(Json::objectValue);
    out["x"] = button.x;
    out["y"] = button.y;
    out["type"] = button.type;
    out["image"] = button.image;
    out["color"] = button.color;
    out["shortCut"] = button.shortCut;
    out["title"] = codec.ToUtf8(button.title);
    out["url"] = codec.ToUtf8(button.url);
    out["tips"] = codec.ToUtf8(button.tips);
    out["width"] = button.width;
    out["height"] = button.height;
    return out;
}

// Starting from arrayValue makes an empty list come out as [] rather than null. Entries keep their
// order, so an index in the output is the index in the configuration's list.
template <typename Entry, typename Describe>
Json::Value DescribeList(const std::vector<Entry>& entries, Describe describe) {
    Json::Value out(Json::arrayValue);
    for (const Entry& entry : entries) out.append(describe(entry));
    return out;
}

}  // namespace

Json::Value DescribeSkin(const SkinConfig& config, TextCodec& codec) {
    Json::Value out(Json::objectValue);
    out["gameheader"] = codec.ToUtf8(config.GetGameHeader());
    out["globals"] = DescribeGlobals(config.GetGlobals(), codec);
    out["edgeImages"] = DescribeList(config.GetEdgeImages(), [](int image) { return Json::Value(image); });
    // The lambdas bind the codec because DescribeList passes the entry alone; a game picture has
    // no text and needs none.
    out["links"] = DescribeList(config.GetLinks(), [&codec](const LinkEntry& e) { return DescribeLink(e, codec); });
    out["menus"] = DescribeList(config.GetMenus(), [&codec](const MenuEntry& e) { return DescribeMenu(e, codec); });
    out["gamePics"] = DescribeList(config.GetGamePics(), DescribeGamePic);
    out["gameButtons"] = DescribeList(config.GetGameButtons(),
                                      [&codec](const GameButtonEntry& e) { return DescribeGameButton(e, codec); });
    return out;
}
