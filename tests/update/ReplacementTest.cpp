/*
 * Runs RunReplacement on fake platforms, in the batch style and in the shell style. A successful
 * replacement does not return: the fake's process end is thrown as ProcessExit, so a returned
 * false means a refusal. Before the script is written, the paths are checked and an old backup is
 * deleted. The script is then written beside the program and started, and the process ends.
 */
#include "update/Replacement.h"

#include <gtest/gtest.h>

#include "fake/FakePlatform.h"

namespace {

// A Linux-like fake: forward slashes, the shell script and its names.
struct ShellPlatform : fake::FakePlatform {
    ShellPlatform() {
        files.separator = '/';
        // Differs from the program's folder, so a script written to the current directory would be
        // noticed.
        files.currentDirectory = "/home/player";
        system.modulePath = "/opt/demo game/Launcher";
        system.replacement = {platform::ReplacementStyle::Script::Shell, "Launcher_update.sh", "Launcher_back_up"};
        files.Put(kDownload, "ELF new");
    }
    static constexpr const char* kDownload = "/opt/demo game/4093125Launcher";
};

TEST(RunReplacement, ShellStyleWritesTheScriptAndRunsItWithBinSh) {
    ShellPlatform p;
    EXPECT_THROW(RunReplacement(ShellPlatform::kDownload, p), fake::ProcessExit);
    EXPECT_FALSE(p.files.Exists("/home/player/Launcher_update.sh"));
    // The chmod comes before the moves because the exec at the end needs the execute bit, and mv
    // keeps it. The quotes hold the space in the folder name together.
    EXPECT_EQ(p.files.Get("/opt/demo game/Launcher_update.sh"),
              "#!/bin/sh\n"
              "sleep 1\n"
              "chmod +x '/opt/demo game/4093125Launcher'\n"
              "mv -f '/opt/demo game/Launcher' '/opt/demo game/Launcher_back_up'\n"
              "mv -f '/opt/demo game/4093125Launcher' '/opt/demo game/Launcher'\n"
              "exec '/opt/demo game/Launcher'\n");
    ASSERT_EQ(p.system.processes.size(), 1u);
    const platform::ProcessSpec& started = p.system.processes[0];
    EXPECT_EQ(started.program, "/bin/sh");
    EXPECT_EQ(started.arguments, std::vector<std::string>{"/opt/demo game/Launcher_update.sh"});
    EXPECT_TRUE(started.hidden);
    EXPECT_TRUE(started.idlePriority);
}

TEST(RunReplacement, EndsTheProcessEvenWhenTheScriptDoesNotStart) {
    fake::FakePlatform p;
    p.system.processesStart = false;
    // A plain try block instead of EXPECT_THROW, because the exit code has to be read: it is 0
    // although nothing was started.
    try {
        RunReplacement("C:\\Games\\Demo\\1Launcher.exe", p);
        ADD_FAILURE() << "returned";
    } catch (const fake::ProcessExit& exit) {
        EXPECT_EQ(exit.code, 0);
    }
}

TEST(RunReplacement, RefusesWithoutWritingOrEnding) {
    struct Case { const char* what; const char* download; const char* modulePath; };
    // In the last row the backup's path is the running program itself. The refusal must therefore
    // come before the old backup is deleted, or the program would delete its own file.
    const Case cases[] = {
        {"download in another folder", "C:\\Games\\Other\\1Launcher.exe", "C:\\Games\\Demo\\Launcher.exe"},
        {"a path the batch cannot quote", "C:\\Games\\De\"mo\\1Launcher.exe", "C:\\Games\\De\"mo\\Launcher.exe"},
        {"the program runs as the backup", "C:\\Games\\Demo\\1Launcher.exe", "C:\\Games\\Demo\\Launcher_back_up.exe"},
    };
    for (const Case& c : cases) {
        fake::FakePlatform p;
        p.system.modulePath = c.modulePath;
        p.files.Put(c.modulePath, "MZ running build");
        EXPECT_FALSE(RunReplacement(c.download, p)) << c.what;
        EXPECT_TRUE(p.files.Exists(c.modulePath)) << c.what;
        EXPECT_FALSE(p.files.Exists("C:\\Games\\Demo\\Launcher_update.bat")) << c.what;
        EXPECT_TRUE(p.system.processes.empty()) << c.what;
    }
}

// Start-up clears leftovers from the current directory only; a backup left in
// the program's folder would make the batch's first rename fail for good.
TEST(RunReplacement, AStaleBackupInTheProgramsFolderGoesFirst) {
    const std::string backup = "C:\\Games\\Demo\\Launcher_back_up.exe";
    fake::FakePlatform p;
    p.files.currentDirectory = "D:\\Elsewhere";
    p.files.Put(backup, "MZ older build");
    EXPECT_THROW(RunReplacement("C:\\Games\\Demo\\1Launcher.exe", p), fake::ProcessExit);
    EXPECT_FALSE(p.files.Exists(backup));

    fake::FakePlatform stuck;
    stuck.files.Put(backup, "MZ older build");
    // A backup that cannot be deleted would block the rename, so the replacement is refused before
    // a script exists.
    stuck.files.undeletable.insert(backup);
    EXPECT_FALSE(RunReplacement("C:\\Games\\Demo\\1Launcher.exe", stuck));
    EXPECT_FALSE(stuck.files.Exists("C:\\Games\\Demo\\Launcher_update.bat"));
    EXPECT_TRUE(stuck.system.processes.empty());
}

TEST(RunReplacement, BatchFoldersCompareWithoutLetterCase) {
    fake::FakePlatform p;
    // The batch style follows Windows, where names that differ only in case mean the same folder.
    p.system.modulePath = "C:\\GAMES\\Demo\\Launcher.exe";
    EXPECT_THROW(RunReplacement("c:\\games\\demo\\1Launcher.exe", p), fake::ProcessExit);
}

TEST(RunReplacement, ShellFoldersCompareExactly) {
    ShellPlatform p;
    // Differs from the download's folder in one letter's case, which makes it another folder here,
    // and a move between the two is refused.
    p.system.modulePath = "/opt/Demo game/Launcher";
    EXPECT_FALSE(RunReplacement(ShellPlatform::kDownload, p));
    EXPECT_TRUE(p.system.processes.empty());
}

}  // namespace
