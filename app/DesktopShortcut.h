#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class FileSystem;
class System;
}  // namespace platform

inline constexpr const char* kShortcutBaseName = "QuillonVelmora";

// How a new shortcut looks: the game's title (UTF-8) and its picture's bytes
// (PNG), both optional.
struct ShortcutLook {
    std::string title;
    std::vector<std::uint8_t> icon;
};

// True when a shortcut in the desktop folder has exactly programPath as its
// target. Unreadable shortcuts are skipped; the search gives up after 1001.
bool FindDesktopShortcut(platform::System& system, platform::FileSystem& files, const std::string& programPath,
                         const std::string& desktopFolder);

// Deletes every shortcut in the desktop folder whose target is exactly
// programPath (the first 1001 looked at), whatever its name, with its picture.
void RemoveDesktopShortcuts(platform::System& system, platform::FileSystem& files, const std::string& programPath);

// Makes sure the desktop has a shortcut to the program, unless the program runs
// with the desktop as its current directory. A new shortcut takes the first of
// names (see IdentityNames) that no file on the desktop has: another program's
// shortcut is never overwritten. Every failure is silent.
void EnsureDesktopShortcut(platform::System& system, platform::FileSystem& files, const std::string& programPath,
                           const std::vector<std::string>& names, const ShortcutLook& look);
