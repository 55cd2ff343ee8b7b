/*
 * Finds, creates and removes desktop shortcuts by the target they resolve to, so a renamed one
 * still counts. Search and removal share one bounded walk over the folder and differ in what their
 * callback answers: true ends the walk, false moves on to the next match. Creation runs the search
 * first and writes only when it finds nothing.
 */
#include "app/DesktopShortcut.h"

#include <memory>

#include "platform/FileSystem.h"
#include "platform/System.h"

namespace {
constexpr int kMaxShortcutsExamined = 1001;

// The shortcut's picture where the desktop wants a file of its own; "" when
// none is wanted or it cannot be written.
std::string WriteIcon(platform::System& system, platform::FileSystem& files, const std::string& name,
                      const std::vector<std::uint8_t>& icon) {
    if (icon.empty()) return {};
    const std::string path = system.ShortcutIconPath(name);
    if (path.empty()) return {};
    std::unique_ptr<platform::OutputFile> file = files.Create(path);
    if (!file || !file->Write(icon.data(), icon.size())) return {};
    return path;
}
}  // namespace

namespace {
// Calls found for each shortcut of the desktop folder that has programPath as its target.
template <typename Found>
bool ForEachShortcutTo(platform::System& system, platform::FileSystem& files, const std::string& programPath,
                       const std::string& desktopFolder, Found found) {
    // An empty program path is refused because it would equal the target of a shortcut that
    // resolves to an empty string.
    if (programPath.empty() || desktopFolder.empty()) return false;
    std::vector<std::string> names;
    if (!files.ListFiles(desktopFolder, system.ShortcutExtension(), names)) return false;
    int examined = 0;
    for (const std::string& name : names) {
        // The count is compared before it grows: entries 0 to 1000 are looked at and the next one
        // ends the loop. Unresolvable entries use up the limit too.
        if (examined++ == kMaxShortcutsExamined) break;
        const std::string path = desktopFolder + files.Separator() + name;
        std::string target;
        if (system.ResolveShortcut(path, target) && target == programPath && found(path)) return true;
    }
    return false;
}
}  // namespace

void RemoveDesktopShortcuts(platform::System& system, platform::FileSystem& files, const std::string& programPath) {
    const std::string desktop = system.DesktopFolder();
    const std::size_t extension = system.ShortcutExtension().size();
    // The names were listed before the walk began, so deleting a file here does not disturb the
    // loop.
    ForEachShortcutTo(system, files, programPath, desktop, [&](const std::string& path) {
        files.Delete(path);
        // The picture written with it, where the desktop wanted one.
        const std::string name = path.substr(desktop.size() + 1, path.size() - desktop.size() - 1 - extension);
        // The name is the path without folder, one separator character and extension:
        // "/home/a/Desktop/Game.desktop" has 28 characters, and 28 - 15 - 1 - 8 leaves the 4 of
        // "Game". WriteIcon asked for its path with the same bare name.
        const std::string icon = system.ShortcutIconPath(name);
        if (!icon.empty() && files.Exists(icon)) files.Delete(icon);
        return false;
    });
}

bool FindDesktopShortcut(platform::System& system, platform::FileSystem& files, const std::string& programPath,
                         const std::string& desktopFolder) {
    return ForEachShortcutTo(system, files, programPath, desktopFolder, [](const std::string&) { return true; });
}

void EnsureDesktopShortcut(platform::System& system, platform::FileSystem& files, const std::string& programPath,
                           const std::vector<std::string>& names, const ShortcutLook& look) {
    const std::string desktop = system.DesktopFolder();
    if (desktop.empty() || desktop == files.CurrentDirectory()) return;
    if (FindDesktopShortcut(system, files, programPath, desktop)) return;
    for (const std::string& name : names) {
        const std::string path = desktop + files.Separator() + name + system.ShortcutExtension();
        if (files.Exists(path)) continue;
        // The picture is written only once a free name is found, so a taken name's picture stays
        // untouched. One attempt is made: later names are not tried if it fails.
        system.CreateShortcut(programPath, path, WriteIcon(system, files, name, look.icon), look.title);
        return;
    }
}
