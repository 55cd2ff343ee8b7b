/*
 * Runs the packing tool's command line and checks its status, its messages and the archive it
 * writes. The usage tests need no files and expect status 2 for wrong arguments, while the build
 * tests write a sample skin to a temporary folder and expect status 1 when the work itself is
 * refused. Finished archives are opened again with SkinPackage, so the tests see item names and
 * contents through a reader and not just the tool's own word.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "skin/SkinPackage.h"
#include "support/TestFiles.h"
#include "tools/SampleSkin.h"
#include "tools/SkinpackRun.h"

namespace fs = std::filesystem;

namespace {

// An archive that cannot be opened gives one telltale name instead of an empty list, so a
// comparison with the expected names fails and shows why.
std::vector<std::string> ItemNames(const std::string& zipPath) {
    RecordingReporter reporter;
    SkinPackage package;
    if (!package.OpenArchive(zipPath, reporter)) return {"(cannot open)"};
    return package.ItemNames();
}

// A wrong command line says what is wrong, then gives the usage, with status 2.
TEST(SkinpackUsage, WrongArgumentsSayWhatIsWrong) {
    struct Case { std::vector<std::string> arguments; int exitCode; const char* says; };
    // An option and its value do not count as arguments: "append exe -o out" is reported as 1
    // given.
    const Case cases[] = {
        {{}, 2, "no command given"},
        {{"--help"}, 0, "usage:"},
        {{"-h"}, 0, "usage:"},
        {{"frobnicate", "x"}, 2, "unknown command 'frobnicate'"},
        {{"build", "dir"}, 2, "build needs -o"},
        {{"build", "dir", "-o"}, 2, "-o needs a value"},
        {{"build", "dir", "-o", "a.zip", "-o", "b.zip"}, 2, "-o is given twice"},
        {{"append", "exe", "-o", "out"}, 2, "append takes EXE PACKAGE (1 given)"},
        {{"inspect"}, 2, "inspect takes FILE|DIR (0 given)"},
        {{"inspect", "a", "b"}, 2, "inspect takes FILE|DIR (2 given)"},
        {{"inspect", "a", "-o", "out"}, 2, "inspect does not take -o"},
        {{"check", "--verbose", "a"}, 2, "check does not take --verbose"},
        {{"check", "a", "--force"}, 2, "check does not take --force"},
        {{"try"}, 2, "try takes DIR (0 given)"},
        {{"try", "dir", "--platform"}, 2, "--platform needs a value"},
    };
    for (const Case& c : cases) {
        const SkinpackRun run = RunSkinpack(c.arguments);
        // Help that was asked for belongs on standard output, and a complaint on standard error.
        // The usage text must be in whichever applies.
        const std::string& text = c.exitCode == 0 ? run.out : run.err;
        EXPECT_EQ(run.exitCode, c.exitCode) << ::testing::PrintToString(c.arguments);
        EXPECT_NE(text.find(c.says), std::string::npos) << ::testing::PrintToString(c.arguments) << ": " << text;
        EXPECT_NE(text.find("usage:"), std::string::npos) << ::testing::PrintToString(c.arguments);
    }
}

TEST(SkinpackUsage, VersionIsNotAUsageError) {
    const SkinpackRun run = RunSkinpack({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    // A find from the back limited to position 0 tests whether the text starts with the name.
    EXPECT_EQ(run.out.rfind("skinpack ", 0), 0u) << run.out;
    EXPECT_EQ(run.out.find("usage:"), std::string::npos);
}

class SkinpackBuild : public ::testing::Test {
protected:
    // Returns the full path for the command line. Two skins in one test need different names, or
    // the second would be written into the folder of the first.
    std::string Folder(const SkinMembers& members, const std::string& name = "skin") {
        WriteFolder(dir, name, members);
        return dir.Path() + "/" + name;
    }

    TempDir dir;
};

// The client reads config/ only: the rest of a working folder (version control,
// sources, editor leftovers) stays out of the package and is named.
TEST_F(SkinpackBuild, PacksConfigSortedWithForwardSlashesAndNamesWhatItLeavesOut) {
    // Two kinds of leftovers are added: things outside config/, and hidden or backup files inside
    // it. The nested notes.txt is neither and has to be packed.
    SkinMembers members = SampleSkin();
    members.emplace_back("config/extra/notes.txt", "kept");
    members.emplace_back("Readme", "");
    members.emplace_back("source.psd", "layers");
    members.emplace_back(".git/HEAD", "ref");
    members.emplace_back("config/cg.txt~", "backup");
    members.emplace_back("config/#cg.txt#", "autosave");
    members.emplace_back("config/style.png.bak", "old");
    members.emplace_back("config/.DS_Store", "finder");
    members.emplace_back("config/.cache/x", "hidden");
    const std::string folder = Folder(members);
    // The empty folders must not appear as items, since the package lists files only.
    fs::create_directories(folder + "/config/empty/folder");
    const std::string zip = dir.Path() + "/skin.zip";

    const SkinpackRun run = RunSkinpack({"build", folder, "-o", zip});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The order is by name and not as the files were written: the sample lists cg.txt first, but
    // digits sort before letters.
    EXPECT_EQ(ItemNames(zip), (std::vector<std::string>{"config/2_d.png", "config/2_n.png", "config/2_o.png",
                                                         "config/cg.txt", "config/extra/notes.txt", "config/logo.png",
                                                         "config/main1.png", "config/style.png"}));
    // Each reason is checked with its name. A hidden folder is named once as a folder, such as
    // .git/, and not by the files in it.
    for (const char* left : {".git/ (only config/", "Readme (only config/", "source.psd (only config/",
                             "config/cg.txt~ (dot-file or editor backup)", "config/#cg.txt# (",
                             "config/style.png.bak (", "config/.DS_Store (", "config/.cache/ ("}) {
        EXPECT_NE(run.err.find(std::string("left out ") + left), std::string::npos) << left << "\n" << run.err;
    }
    RecordingReporter reporter;
    SkinPackage package;
    ASSERT_TRUE(package.OpenArchive(zip, reporter));
    std::vector<std::uint8_t> contents;
    ASSERT_EQ(package.ReadItem("config/cg.txt", contents), SkinPackage::ReadStatus::Ok);
    // Reading the configuration back shows that the contents survive packing, not just the names.
    EXPECT_EQ(Bytes(contents.begin(), contents.end()), SampleConfig());
}

// A skin with a fault is not packed unless asked; the faults are named either way.
TEST_F(SkinpackBuild, RefusesASkinWithFaultsUnlessForced) {
    // The repeated [global] section gives gameheader a second, empty value, and the last value
    // counts, so the skin now has exactly this fault.
    const std::string folder = Folder(SampleSkinWith("[global]\ngameheader=\n"));
    const std::string zip = dir.Path() + "/skin.zip";
    const SkinpackRun refused = RunSkinpack({"build", folder, "-o", zip});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("[global] gameheader: empty"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
    // The refusal must come before anything is written, because the next run uses the same path.
    EXPECT_FALSE(fs::exists(zip));

    const SkinpackRun forced = RunSkinpack({"build", folder, "-o", zip, "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    // Forcing lets the build go on but does not silence the fault.
    EXPECT_NE(forced.err.find("[global] gameheader: empty"), std::string::npos) << forced.err;
    EXPECT_EQ(ItemNames(zip).size(), SampleSkin().size());
}

TEST_F(SkinpackBuild, SameFolderGivesSameBytes) {
    const std::string first = Folder(SampleSkin(), "first");
    const std::string second = Folder(SampleSkin(), "second");
    // Different time stamps must not show in the package.
    for (const auto& entry : fs::recursive_directory_iterator(second)) {
        // The folders are written moments apart, and ZIP times have steps of 2 seconds, so without
        // this shift of 400 days they could agree by chance.
        fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    }
    ASSERT_EQ(RunSkinpack({"build", first, "-o", dir.Path() + "/1.zip"}).exitCode, 0);
    ASSERT_EQ(RunSkinpack({"build", second, "-o", dir.Path() + "/2.zip"}).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(dir.Path() + "/1.zip"), ReadFileBytes(dir.Path() + "/2.zip"));
}

// Building into the folder itself, twice, must not pack the earlier package.
TEST_F(SkinpackBuild, LeavesOutThePackageItWrites) {
    // The first run puts skin.zip into the source folder, and the second run then finds it there
    // while it writes to the same path.
    const std::string folder = Folder(SampleSkin());
    const std::string zip = folder + "/skin.zip";
    ASSERT_EQ(RunSkinpack({"build", folder, "-o", zip}).exitCode, 0);
    ASSERT_EQ(RunSkinpack({"build", folder, "-o", zip}).exitCode, 0);
    const std::vector<std::string> names = ItemNames(zip);
    EXPECT_EQ(std::count(names.begin(), names.end(), "skin.zip"), 0);
    // The count also shows that leaving out the package did not cost any member of the skin.
    EXPECT_EQ(names.size(), SampleSkin().size());
}

TEST_F(SkinpackBuild, RefusesWhatIsNotASkinFolder) {
    struct Case { const char* what; std::string folder; };
    // The folder has all its pictures and lacks only the configuration, so that alone must be
    // enough for a refusal.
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
        // The message has to name the folder as it was given, so the user can tell which argument
        // was wrong.
        EXPECT_NE(run.err.find(c.folder), std::string::npos) << c.what << ": " << run.err;
        EXPECT_FALSE(fs::exists(zip)) << c.what;
    }
}

TEST_F(SkinpackBuild, UnwritableOutputFailsCleanly) {
    // The skin itself is fine, so the failure can only come from the output path, whose parent
    // folders do not exist and are not created.
    const SkinpackRun run = RunSkinpack({"build", Folder(SampleSkin()), "-o", dir.Path() + "/no/such/dir/x.zip"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot create"), std::string::npos) << run.err;
}

}  // namespace
