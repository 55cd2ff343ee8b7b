#include "platform/gtk/GtkWebExtension.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/TestFiles.h"

namespace {

using platform::gtk::GtkWebExtension;

constexpr const char* kFile = "libqvbridge.so";

struct Installed {
    bool ok;
    std::string why;
};

// Installs into a context of its own: the default one is the other tests'.
Installed Install(const std::string& state) {
    WebKitWebContext* context = webkit_web_context_new();
    Installed result{false, {}};
    result.ok = GtkWebExtension::Install(context, state, result.why);
    g_object_unref(context);
    return result;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// Whatever the file holds before, the install leaves exactly the client's copy.
TEST(GtkWebExtensionTest, TheFileEndsAsTheClientsCopy) {
    const std::string image(GtkWebExtension::Image());
    std::string flipped = image;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x5a);
    const struct {
        const char* name;
        const char* before;  // null: no file
        std::string contents;
    } cases[] = {
        {"first run", nullptr, {}},
        {"empty file", "", {}},
        {"cut short", "", image.substr(0, image.size() / 3)},
        {"one byte changed", "", flipped},
        {"longer", "", image + "tail"},
        {"already there", "", image},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        TempDir state;
        const std::string folder = GtkWebExtension::FolderUnder(state.Path());
        if (test.before) {
            ASSERT_EQ(g_mkdir_with_parents(folder.c_str(), 0700), 0);
            ASSERT_TRUE(g_file_set_contents((folder + "/" + kFile).c_str(), test.contents.data(),
                                            static_cast<gssize>(test.contents.size()), nullptr));
        }
        const Installed installed = Install(state.Path());
        EXPECT_TRUE(installed.ok) << installed.why;
        EXPECT_EQ(ReadFileBytes(folder + "/" + kFile), image);
    }
}

TEST(GtkWebExtensionTest, TheRightCopyIsCheckedNotWrittenAgain) {
    TempDir state;
    ASSERT_TRUE(Install(state.Path()).ok);
    const std::string file = GtkWebExtension::FolderUnder(state.Path()) + "/" + kFile;
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    ASSERT_TRUE(Install(state.Path()).ok);
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

// After an update the old build's folder goes; links and what they point at stay.
TEST(GtkWebExtensionTest, OtherVersionsFoldersGoButNothingALinkNames) {
    TempDir state;
    TempDir outside;
    const std::string kept = outside.Write("kept.txt", "mine");
    const std::string extensions = state.Path() + "/web-extension";
    ASSERT_EQ(g_mkdir_with_parents((extensions + "/0123456789abcdef").c_str(), 0700), 0);
    ASSERT_TRUE(g_file_set_contents((extensions + "/0123456789abcdef/" + kFile).c_str(), "old", -1, nullptr));
    ASSERT_EQ(symlink(kept.c_str(), (extensions + "/0123456789abcdef/link").c_str()), 0);
    ASSERT_EQ(symlink(outside.Path().c_str(), (extensions + "/linked-folder").c_str()), 0);

    ASSERT_TRUE(Install(state.Path()).ok);
    EXPECT_FALSE(Exists(extensions + "/0123456789abcdef"));
    EXPECT_TRUE(Exists(extensions + "/linked-folder"));
    EXPECT_EQ(ReadFileBytes(kept), "mine");
    EXPECT_TRUE(Exists(GtkWebExtension::FolderUnder(state.Path()) + "/" + kFile));
}

// The engine loads every module in the folder, and a link would have the file
// written wherever it points: the folder ends holding the client's file alone.
TEST(GtkWebExtensionTest, TheFolderHoldsNothingButTheClientsFile) {
    TempDir state;
    TempDir outside;
    const std::string victim = outside.Write(kFile, "someone else's");
    const std::string module = outside.Write("other.so", "a module");
    const std::string folder = GtkWebExtension::FolderUnder(state.Path());
    ASSERT_EQ(g_mkdir_with_parents((state.Path() + "/web-extension").c_str(), 0700), 0);

    // First the folder itself is a link to another folder.
    ASSERT_EQ(symlink(outside.Path().c_str(), folder.c_str()), 0);
    ASSERT_TRUE(Install(state.Path()).ok);
    struct stat info {};
    ASSERT_EQ(lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(ReadFileBytes(victim), "someone else's");

    // Then it holds strangers: a module, a link to one, a text, and the file as a link.
    state.Write("web-extension/" + folder.substr(folder.rfind('/') + 1) + "/extra.so", "junk");
    state.Write("web-extension/" + folder.substr(folder.rfind('/') + 1) + "/readme.txt", "text");
    ASSERT_EQ(symlink(module.c_str(), (folder + "/linked.so").c_str()), 0);
    ASSERT_EQ(unlink((folder + "/" + kFile).c_str()), 0);
    ASSERT_EQ(symlink(victim.c_str(), (folder + "/" + kFile).c_str()), 0);
    ASSERT_TRUE(Install(state.Path()).ok);

    GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
    ASSERT_NE(dir, nullptr);
    std::vector<std::string> names;
    while (const char* name = g_dir_read_name(dir)) names.emplace_back(name);
    g_dir_close(dir);
    EXPECT_EQ(names, std::vector<std::string>{kFile});
    ASSERT_EQ(lstat((folder + "/" + kFile).c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(ReadFileBytes(folder + "/" + kFile), std::string(GtkWebExtension::Image()));
    EXPECT_EQ(ReadFileBytes(victim), "someone else's");
    EXPECT_EQ(ReadFileBytes(module), "a module");
}

TEST(GtkWebExtensionTest, WhereItCannotBeWrittenTheInstallSaysWhy) {
    TempDir state;
    // A file where the extensions' folder would be.
    state.Write("web-extension", "not a folder");
    const Installed blocked = Install(state.Path());
    EXPECT_FALSE(blocked.ok);
    EXPECT_NE(blocked.why.find(state.Path() + "/web-extension"), std::string::npos) << blocked.why;

    const Installed nowhere = Install("");
    EXPECT_FALSE(nowhere.ok);
    EXPECT_FALSE(nowhere.why.empty());
}

}  // namespace
