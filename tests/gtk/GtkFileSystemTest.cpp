/*
 * Runs the GTK backend's file operations on real files in a temporary folder that each test gets
 * anew. What Create, CreateNew and LockFileForSwap return stands for an open file or a held lock,
 * and its effect ends when the pointer is destroyed, so the inner blocks mark how long a file is
 * in use. Checks after a block look at what remains: contents, permission bits or whether the file
 * may be deleted. Refusals show as a null pointer or false.
 */
#include "platform/gtk/GtkFileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/TestFiles.h"

namespace {


// Keeps the permission, set-id and sticky bits and drops the file type. A failed stat gives 0, so
// a missing file fails a comparison with a mode such as 0644. Links are followed.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class GtkFileSystemTest : public ::testing::Test {
protected:
    TempDir folder;
    platform::gtk::GtkFileSystem files;
};

TEST_F(GtkFileSystemTest, WrittenFileReadsBackAndDeletesOnce) {
    EXPECT_EQ(files.Separator(), '/');
    const std::string path = folder.File("data.bin");
    {
        auto file = files.Create(path);
        ASSERT_NE(file, nullptr);
        // The length is given because the text holds a NUL: without it the string would stop after
        // "abc".
        const std::string text("abc\0def", 7);
        ASSERT_TRUE(file->Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
    EXPECT_TRUE(files.Exists(path));
    std::string contents;
    ASSERT_TRUE(files.ReadPrefix(path, 100, contents));
    EXPECT_EQ(contents, std::string("abc\0def", 7));
    ASSERT_TRUE(files.ReadPrefix(path, 2, contents));
    EXPECT_EQ(contents, "ab");

    // Created anew: an existing file is truncated.
    ASSERT_NE(files.Create(path), nullptr);
    // contents still holds "ab" here, so the empty result also shows that ReadPrefix replaces old
    // text.
    ASSERT_TRUE(files.ReadPrefix(path, 100, contents));
    EXPECT_EQ(contents, "");

    EXPECT_TRUE(files.Delete(path));
    EXPECT_FALSE(files.Exists(path));
    EXPECT_FALSE(files.Delete(path));
    EXPECT_FALSE(files.ReadPrefix(path, 100, contents));
    EXPECT_EQ(files.Create(folder.File("no/such/folder/file")), nullptr);
    EXPECT_EQ(files.Create(""), nullptr);
}

TEST_F(GtkFileSystemTest, ListsFilesWithTheSuffixOnly) {
    folder.Write("a.desktop", "");
    folder.Write("b.desktop", "");
    folder.Write("c.txt", "");
    // Without the dot this name does not end in the suffix; the next one does, but is a directory.
    folder.Write("desktop", "");
    std::filesystem::create_directory(folder.File("dir.desktop"));
    // The old entry must be gone afterwards: the list is replaced, not added to. The names are
    // sorted because a directory has no fixed listing order.
    std::vector<std::string> names{"stale"};
    ASSERT_TRUE(files.ListFiles(folder.Path(), ".desktop", names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.desktop", "b.desktop"}));
    EXPECT_FALSE(files.ListFiles(folder.File("missing"), ".desktop", names));
}

TEST_F(GtkFileSystemTest, CurrentDirectoryIsTheProcesses) {
    EXPECT_EQ(files.CurrentDirectory(), std::filesystem::current_path().string());
}

TEST_F(GtkFileSystemTest, SwapLockTakesWriteBitsAwayWhileItLives) {
    const std::string path = folder.Write("update.bin", "signed bytes");
    // Sets a known mode whatever the umask: 0644 without the write bits 0222 is 0444, and the
    // lock's end must bring back 0644.
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    {
        auto lock = files.LockFileForSwap(path);
        ASSERT_NE(lock, nullptr);
        EXPECT_EQ(ModeOf(path), 0444u);
        std::string contents;
        ASSERT_TRUE(files.ReadPrefix(path, 100, contents));
        EXPECT_EQ(contents, "signed bytes");
        // Root ignores permissions; anyone else cannot write the file now.
        if (geteuid() != 0) {
            EXPECT_EQ(files.Create(path), nullptr);
        }
    }
    EXPECT_EQ(ModeOf(path), 0644u);
}

// The swap reads and checks the file through the lock's descriptor, and
// installs it only while its path still names that very file.
TEST_F(GtkFileSystemTest, SwapLockReadsTheHeldFileAndKnowsWhetherThePathStillNamesIt) {
    const std::string path = folder.Write("update.bin", "signed bytes");
    auto lock = files.LockFileForSwap(path);
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(lock->IsAt(path));
    std::vector<std::uint8_t> contents;
    // The text is 12 bytes long: a limit of 5 makes ReadAll fail, where ReadPrefix would cut it
    // short.
    EXPECT_FALSE(lock->ReadAll(5, contents));
    ASSERT_TRUE(lock->ReadAll(100, contents));
    EXPECT_EQ(std::string(contents.begin(), contents.end()), "signed bytes");

    const std::string other = folder.Write("other.bin", "attacker bytes");
    // The rename puts another file under the path, but the lock's descriptor still refers to the
    // first one, so IsAt turns false while ReadAll gives the old bytes.
    std::filesystem::rename(other, path);
    EXPECT_FALSE(lock->IsAt(path));
    ASSERT_TRUE(lock->ReadAll(100, contents));
    EXPECT_EQ(std::string(contents.begin(), contents.end()), "signed bytes");
    std::filesystem::remove(path);
    std::filesystem::create_symlink(folder.File("elsewhere"), path);
    EXPECT_FALSE(lock->IsAt(path));
}

// The swap script is never written through an existing name or a planted link.
TEST_F(GtkFileSystemTest, CreateNewMakesOnlyAFileThatDidNotExist) {
    const std::string target = folder.Write("target.sh", "kept");
    std::filesystem::create_symlink(target, folder.File("link.sh"));
    std::filesystem::create_symlink(folder.File("nowhere"), folder.File("dangling.sh"));
    for (const std::string& path : {target, folder.File("link.sh"), folder.File("dangling.sh"), std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(files.CreateNew(path), nullptr);
    }
    // An open that followed the dangling link would have created its missing target.
    EXPECT_FALSE(std::filesystem::exists(folder.File("nowhere")));
    std::string contents;
    ASSERT_TRUE(files.ReadPrefix(target, 100, contents));
    EXPECT_EQ(contents, "kept");

    const std::string fresh = folder.File("fresh.sh");
    {
        auto file = files.CreateNew(fresh);
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(file->Write(reinterpret_cast<const std::uint8_t*>("#!/bin/sh\n"), 10));
    }
    EXPECT_EQ(ModeOf(fresh), 0600u);
}

// What another instance writes or holds for its swap stays; what a crashed or
// ended one left goes.
TEST_F(GtkFileSystemTest, DeleteIfUnusedSkipsFilesBeingWrittenOrHeld) {
    const std::string written = folder.File("1234client");
    // This file itself is closed and may be deleted; the one kept open below has ".new" added to
    // its name.
    const std::string held = folder.Write("1234client.sig", "sig");
    const std::string left = folder.Write("99client", "left by a crash");
    const std::string locked = folder.Write("5678client", "a verified build");
    std::filesystem::create_symlink(left, folder.File("77client"));
    {
        auto file = files.Create(written);
        auto newFile = files.CreateNew(held + ".new");
        auto lock = files.LockFileForSwap(locked);
        ASSERT_TRUE(file && newFile && lock);
        EXPECT_FALSE(files.DeleteIfUnused(written));
        EXPECT_FALSE(files.DeleteIfUnused(held + ".new"));
        EXPECT_FALSE(files.DeleteIfUnused(locked));
        EXPECT_FALSE(files.DeleteIfUnused(folder.File("77client")));  // a link is not followed
        // Comes after the link check, which needs the link's target to be there still; otherwise
        // that refusal could be due to a missing file.
        EXPECT_TRUE(files.DeleteIfUnused(left));
        EXPECT_TRUE(files.DeleteIfUnused(held));
        EXPECT_TRUE(files.Exists(written) && files.Exists(locked));
    }
    EXPECT_TRUE(files.DeleteIfUnused(written));
    EXPECT_TRUE(files.DeleteIfUnused(locked));
    EXPECT_FALSE(files.DeleteIfUnused(left));
    EXPECT_FALSE(files.DeleteIfUnused(""));
}

TEST_F(GtkFileSystemTest, SwapLockNeedsAnExistingRegularFile) {
    const std::string target = folder.Write("target.bin", "x");
    std::filesystem::create_symlink(target, folder.File("link.bin"));
    std::filesystem::create_directory(folder.File("dir"));
    for (const std::string& path : {folder.File("missing.bin"), folder.File("link.bin"), folder.File("dir"),
                                    std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(files.LockFileForSwap(path), nullptr);
    }
    // Locking takes write bits away, so the owner's bit still being set shows that the refused
    // link left its target unchanged.
    EXPECT_EQ(ModeOf(target) & 0200, 0200u);
}

}  // namespace
