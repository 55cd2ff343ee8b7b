#include <gtest/gtest.h>

#include <filesystem>

#include "skin/SkinPackage.h"
#include "support/TestFiles.h"
#include "tools/SampleSkin.h"
#include "tools/SkinpackRun.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> ItemNames(const std::string& zipPath) {
    RecordingReporter reporter;
    SkinPackage package;
    if (!package.OpenArchive(zipPath, reporter)) return {"(cannot open)"};
    return package.ItemNames();
}

TEST(SkinpackUsage, WrongArgumentsGiveTheUsage) {
    struct Case { std::vector<std::string> arguments; int exitCode; };
    const Case cases[] = {
        {{}, 2},
        {{"--help"}, 0},
        {{"-h"}, 0},
        {{"frobnicate", "x"}, 2},
        {{"build", "dir"}, 2},
        {{"build", "dir", "-o"}, 2},
        {{"build", "dir", "-o", "a.zip", "-o", "b.zip"}, 2},
        {{"append", "exe", "-o", "out"}, 2},
        {{"inspect"}, 2},
        {{"inspect", "a", "b"}, 2},
        {{"inspect", "a", "-o", "out"}, 2},
        {{"check", "--verbose", "a"}, 2},
    };
    for (const Case& c : cases) {
        const SkinpackRun run = RunSkinpack(c.arguments);
        const std::string& text = c.exitCode == 0 ? run.out : run.err;
        EXPECT_EQ(run.exitCode, c.exitCode) << ::testing::PrintToString(c.arguments);
        EXPECT_NE(text.find("usage:"), std::string::npos) << ::testing::PrintToString(c.arguments);
    }
}

class SkinpackBuild : public ::testing::Test {
protected:
    std::string Folder(const SkinMembers& members, const std::string& name = "skin") {
        WriteFolder(dir, name, members);
        return dir.Path() + "/" + name;
    }

    TempDir dir;
};

TEST_F(SkinpackBuild, PacksEveryFileSortedWithForwardSlashes) {
    SkinMembers members = SampleSkin();
    members.emplace_back("extra/deeper/notes.txt", "kept");
    members.emplace_back("Readme", "");
    const std::string folder = Folder(members);
    fs::create_directories(folder + "/empty/folder");
    const std::string zip = dir.Path() + "/skin.zip";

    const SkinpackRun run = RunSkinpack({"build", folder, "-o", zip});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ItemNames(zip), (std::vector<std::string>{"Readme", "config/2_d.png", "config/2_n.png",
                                                         "config/2_o.png", "config/cg.txt", "config/logo.png",
                                                         "config/main1.png", "config/style.png",
                                                         "extra/deeper/notes.txt"}));
    RecordingReporter reporter;
    SkinPackage package;
    ASSERT_TRUE(package.OpenArchive(zip, reporter));
    std::vector<std::uint8_t> contents;
    ASSERT_EQ(package.ReadItem("config/cg.txt", contents), SkinPackage::ReadStatus::Ok);
    EXPECT_EQ(Bytes(contents.begin(), contents.end()), SampleConfig());
}

TEST_F(SkinpackBuild, SameFolderGivesSameBytes) {
    const std::string first = Folder(SampleSkin(), "first");
    const std::string second = Folder(SampleSkin(), "second");
    // Different time stamps must not show in the package.
    for (const auto& entry : fs::recursive_directory_iterator(second)) {
        fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    }
    ASSERT_EQ(RunSkinpack({"build", first, "-o", dir.Path() + "/1.zip"}).exitCode, 0);
    ASSERT_EQ(RunSkinpack({"build", second, "-o", dir.Path() + "/2.zip"}).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(dir.Path() + "/1.zip"), ReadFileBytes(dir.Path() + "/2.zip"));
}

// Building into the folder itself, twice, must not pack the earlier package.
TEST_F(SkinpackBuild, LeavesOutThePackageItWrites) {
    const std::string folder = Folder(SampleSkin());
    const std::string zip = folder + "/skin.zip";
    ASSERT_EQ(RunSkinpack({"build", folder, "-o", zip}).exitCode, 0);
    ASSERT_EQ(RunSkinpack({"build", folder, "-o", zip}).exitCode, 0);
    const std::vector<std::string> names = ItemNames(zip);
    EXPECT_EQ(std::count(names.begin(), names.end(), "skin.zip"), 0);
    EXPECT_EQ(names.size(), SampleSkin().size());
}

TEST_F(SkinpackBuild, RefusesWhatIsNotASkinFolder) {
    struct Case { const char* what; std::string folder; };
    const std::string noConfig = Folder(Without(SampleSkin(), "config/cg.txt"), "noconfig");
    const std::string file = dir.Write("plain-file", "x");
    const Case cases[] = {
        {"no config/cg.txt", noConfig},
        {"a file, not a folder", file},
        {"nothing there", dir.Path() + "/missing"},
    };
    for (const Case& c : cases) {
        const std::string zip = dir.Path() + "/out.zip";
        const SkinpackRun run = RunSkinpack({"build", c.folder, "-o", zip});
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_NE(run.err.find(c.folder), std::string::npos) << c.what << ": " << run.err;
        EXPECT_FALSE(fs::exists(zip)) << c.what;
    }
}

TEST_F(SkinpackBuild, UnwritableOutputFailsCleanly) {
    const SkinpackRun run = RunSkinpack({"build", Folder(SampleSkin()), "-o", dir.Path() + "/no/such/dir/x.zip"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot create"), std::string::npos) << run.err;
}

}  // namespace
