#include "app/DesktopShortcut.h"

#include <vector>

#include "platform/FileSystem.h"
#include "platform/System.h"

namespace {
constexpr int kMaxShortcutsExamined = 1001;
}  // namespace

bool FindDesktopShortcut(platform::System& system, platform::FileSystem& files, const std::string& programPath,
                         const std::string& desktopFolder) {
    if (programPath.empty() || desktopFolder.empty()) return false;
    std::vector<std::string> names;
    if (!files.ListFiles(desktopFolder, system.ShortcutExtension(), names)) return false;
    int examined = 0;
    for (const std::string& name : names) {
        if (examined++ == kMaxShortcutsExamined) break;
        std::string target;
        if (system.ResolveShortcut(desktopFolder + files.Separator() + name, target) && target == programPath) {
            return true;
        }
    }
    return false;
}

void EnsureDesktopShortcut(platform::System& system, platform::FileSystem& files, const std::string& programPath) {
    const std::string desktop = system.DesktopFolder();
    if (desktop.empty() || desktop == files.CurrentDirectory()) return;
    if (FindDesktopShortcut(system, files, programPath, desktop)) return;
    system.CreateShortcut(programPath, desktop + files.Separator() + kShortcutBaseName + system.ShortcutExtension(), "");
}
