#pragma once

#include <string>

namespace platform {
class FileSystem;
class System;
}  // namespace platform

inline constexpr const char* kShortcutBaseName = "QuillonVelmora";

// True when a shortcut in the desktop folder has exactly programPath as its
// target. Unreadable shortcuts are skipped; the search gives up after 1001.
bool FindDesktopShortcut(platform::System& system, platform::FileSystem& files, const std::string& programPath,
                         const std::string& desktopFolder);

// Makes sure the desktop has a shortcut to the program, unless the program runs
// with the desktop as its current directory. Every failure is silent.
void EnsureDesktopShortcut(platform::System& system, platform::FileSystem& files, const std::string& programPath);
