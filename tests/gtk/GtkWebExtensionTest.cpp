#include "platform/gtk/GtkWebExtension.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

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
