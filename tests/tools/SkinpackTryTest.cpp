#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/TestFiles.h"
#include "tools/SampleSkin.h"
#include "tools/SkinpackRun.h"

namespace fs = std::filesystem;

namespace {

// `try` with a stand-in client that ends at once (true): the skin is packed into
// a stripped copy, the copy runs, and nothing is left behind. The platform
// address names a closed loopback port, so no platform is started.
class SkinpackTry : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFolder(dir, "skin", SampleSkin());
        fs::create_directories(dir.Path() + "/tmp");
        // The tool's temporary folder goes where the test can look.
        setenv("TMPDIR", (dir.Path() + "/tmp").c_str(), 1);
    }
    void TearDown() override { unsetenv("TMPDIR"); }

    std::string Skin() const { return dir.Path() + "/skin"; }
    bool TemporaryFolderIsGone() const { return fs::is_empty(dir.Path() + "/tmp"); }

    TempDir dir;
};

TEST_F(SkinpackTry, RunsAPackedCopyAndCleansUp) {
    if (!fs::exists("/bin/true")) GTEST_SKIP() << "no /bin/true to stand in for the client";
    const SkinpackRun run =
        RunSkinpack({"try", Skin(), "--client", "/bin/true", "--platform", "http://127.0.0.1:9"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("skinpack: starting "), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("demo platform"), std::string::npos) << run.err;
    EXPECT_TRUE(TemporaryFolderIsGone());
}

TEST_F(SkinpackTry, SaysWhyItCannotStart) {
    struct Case { const char* what; std::vector<std::string> arguments; const char* says; };
    const Case cases[] = {
        {"no client there", {"try", Skin(), "--client", "/nonexistent/client", "--platform", "http://127.0.0.1:9"},
         "no client at /nonexistent/client"},
        {"a platform address of another scheme", {"try", Skin(), "--platform", "ftp://127.0.0.1/"},
         "--platform ftp://127.0.0.1/ is not an http:// or https:// address"},
        {"not a skin folder", {"try", dir.Path() + "/tmp"}, "config/cg.txt"},
    };
    for (const Case& c : cases) {
        const SkinpackRun run = RunSkinpack(c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.what << ": " << run.err;
        EXPECT_TRUE(TemporaryFolderIsGone()) << c.what;
    }
}

}  // namespace
