/*
 * Makes the names under which a game registers itself and finds its entries again. A title is
 * first brought into the encoding of file names, then stripped to a safe name, with the program's
 * name as the fallback. IdentityNames turns that into an ordered list of candidates, which the
 * autostart functions walk from the front. An entry counts as the program's own when its target
 * equals the program path exactly, so callers must pass the path in the same spelling each time.
 */
#include "skin/GameIdentity.h"

#include <algorithm>

#include "base/Paths.h"
#include "platform/System.h"

namespace {

// Further games of the same title are numbered from 2 up to this.
constexpr int kMaxTitleNumber = 9;

// Windows' reserved characters and control characters go; so do leading and
// trailing blanks and trailing dots, which Windows drops from file names.
std::string SafeFileName(const std::string& name) {
    std::string safe;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Unwanted characters are dropped, not replaced: "Duel: Part 2?" becomes "Duel Part 2".
        // Bytes from 0x80 up pass, so UTF-8 letters stay whole.
        if (byte < 0x20 || byte == 0x7F || std::string("<>:\"/\\|?*").find(c) != std::string::npos) continue;
        safe += c;
    }
    // Blanks are trimmed after the filter, since dropping a character can bring a blank to the
    // front.
    const std::size_t first = safe.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    safe.erase(0, first);
    while (!safe.empty() && (safe.back() == ' ' || safe.back() == '.')) safe.pop_back();
    return safe;
}

}  // namespace

std::vector<std::string> IdentityNames(const std::string& fixedName, const std::string& titleAsFileName,
                                       const std::string& programPath) {
    std::string base = SafeFileName(titleAsFileName);
    if (base.empty()) base = SafeFileName(ExecutableName(programPath));
    std::vector<std::string> names{fixedName};
    if (base.empty()) return names;
    auto add = [&names](const std::string& name) {
        // Skips a title that equals the fixed name, while keeping the order of preference.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    };
    add(base);
    // A title "Duel" gives "Duel", "Duel 2" and so on to "Duel 9", at most ten names with the
    // fixed one.
    for (int n = 2; n <= kMaxTitleNumber; ++n) add(base + " " + std::to_string(n));
    return names;
}

std::string GameFolderName(const std::string& titleAsFileName, const std::string& programPath) {
    std::string name = SafeFileName(titleAsFileName);
    if (name.empty()) name = SafeFileName(ExecutableName(programPath));
    // SafeFileName drops trailing dots, so "." and ".." come out empty.
    if (name.empty()) name = "client";
    return name;
}

std::string TitleAsFileName(platform::TextCodec& text, const std::string& title) {
    const std::string utf8 = text.AnsiToUtf8(title);
    // If the title's bytes, read as a file name, give the same text as in the ANSI code page, they
    // can serve as they are.
    return text.FileNameToUtf8(title) == utf8 ? title : utf8;
}

std::string FindOwnAutostart(platform::System& system, const std::vector<std::string>& names,
                             const std::string& programPath) {
    for (const std::string& name : names) {
        std::string target;
        if (system.AutostartTarget(name, target) && target == programPath) return name;
    }
    return {};
}

void RemoveOwnAutostart(platform::System& system, const std::vector<std::string>& names,
                        const std::string& programPath) {
    for (const std::string& name : names) {
        std::string target;
        if (system.AutostartTarget(name, target) && target == programPath) system.RemoveAutostart(name);
    }
}

std::string ChooseAutostartName(platform::System& system, const std::vector<std::string>& names,
                                const std::string& programPath) {
    // Looking for the own entry first keeps a program from taking a second name when an earlier
    // one has become free.
    const std::string own = FindOwnAutostart(system, names, programPath);
    if (!own.empty()) return own;
    for (const std::string& name : names) {
        std::string target;
        if (!system.AutostartTarget(name, target)) return name;
    }
    return {};
}
