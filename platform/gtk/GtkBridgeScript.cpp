/*
 * Builds a script text by applying a fixed function to a JSON array of names, each checked first
 * so that it needs no escaping between its quotes.
 */
#include "platform/gtk/GtkBridgeScript.h"

namespace platform::gtk::bridge {

namespace {

bool IsPlainIdentifier(const std::u16string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'$';
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !(digit && i > 0)) return false;
    }
    return true;
}

}  // namespace

std::string PageExternalScript(const std::vector<std::u16string>& names) {
    std::string list;
    for (const std::u16string& name : names) {
        if (!IsPlainIdentifier(name)) continue;
        list += list.empty() ? "\"" : ",\"";
        // The check leaves only ASCII, so narrowing loses nothing: names a and b1 give "a","b1",
        // and no names give an empty array.
        for (const char16_t c : name) list += static_cast<char>(c);
        list += '"';
    }
    return std::string(kPageExternalFunction) + "([" + list + "]);";
}

}  // namespace platform::gtk::bridge
