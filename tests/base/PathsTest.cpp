/*
 * Checks how the path helpers cut a path into name and folder across both slash styles, and how
 * folders compare.
 */
#include "base/Paths.h"

#include <gtest/gtest.h>

namespace {

TEST(FileNameOfPath, TakesThePartAfterTheLastSeparator) {
    EXPECT_EQ(FileNameOfPath("/update/version.txt"), "version.txt");
    EXPECT_EQ(FileNameOfPath("dir\\sub/Launcher.exe"), "Launcher.exe");
    EXPECT_EQ(FileNameOfPath("plain"), "plain");
    EXPECT_EQ(FileNameOfPath("/ends/with/"), "");
}

TEST(ExecutableName, DropsFolderAndExtension) {
    EXPECT_EQ(ExecutableName("C:\\Games\\Launcher.exe"), "Launcher");
    // The last dot alone starts the extension, so my.game.bin loses .bin and keeps my.game.
    EXPECT_EQ(ExecutableName("/opt/game/my.game.bin"), "my.game");
    EXPECT_EQ(ExecutableName("/opt/game/client"), "client");
}

TEST(SameFolder, IgnoresLetterCaseOnlyWhereAsked) {
    EXPECT_TRUE(SameFolder("C:\\Games", "c:\\GAMES", true));
    EXPECT_FALSE(SameFolder("/home/Games", "/home/games", false));
    // C:\Game is a prefix of C:\Games, so a comparison that stops at the shorter text would fail
    // here.
    EXPECT_FALSE(SameFolder("C:\\Game", "C:\\Games", true));
    EXPECT_EQ(FolderOf("C:\\Games\\Launcher.exe", '\\'), "C:\\Games");
    EXPECT_EQ(FolderOf("Launcher.exe", '\\'), "");
}

}  // namespace
