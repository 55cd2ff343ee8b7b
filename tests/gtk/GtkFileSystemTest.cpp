#include "platform/gtk/GtkFileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "TempFolder.h"

namespace {

using gtktest::TempFolder;

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class GtkFileSystemTest : public ::testing::Test {
protected:
    TempFolder folder;
    platform::gtk::GtkFileSystem files;
};

TEST_F(GtkFileSystemTest, WrittenFileReadsBackAndDeletesOnce) {
    EXPECT_EQ(files.Separator(), '/');
    const std::string path = folder.File("data.bin");
    {
        auto file = files.Create(path);
        ASSERT_NE(file, nullptr);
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
    folder.Put("a.desktop", "");
    folder.Put("b.desktop", "");
    folder.Put("c.txt", "");
    folder.Put("desktop", "");
    std::filesystem::create_directory(folder.File("dir.desktop"));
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
    const std::string path = folder.Put("update.bin", "signed bytes");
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

TEST_F(GtkFileSystemTest, SwapLockNeedsAnExistingRegularFile) {
    const std::string target = folder.Put("target.bin", "x");
    std::filesystem::create_symlink(target, folder.File("link.bin"));
    std::filesystem::create_directory(folder.File("dir"));
    for (const std::string& path : {folder.File("missing.bin"), folder.File("link.bin"), folder.File("dir"),
                                    std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(files.LockFileForSwap(path), nullptr);
    }
    EXPECT_EQ(ModeOf(target) & 0200, 0200u);
}

}  // namespace
