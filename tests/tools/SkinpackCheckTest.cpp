#include <gtest/gtest.h>

#include <sstream>

#include "support/TestFiles.h"
#include "tools/SampleSkin.h"
#include "tools/SkinpackRun.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The sample with a third link, a minimise button, that has all its pictures but one.
SkinMembers MinimiseButtonLacking(const std::string& missing) {
    SkinMembers skin = SampleSkinWith("[global]\nlinkCount=3\n[link3]\ntype=2\n");
    const Bytes picture = SamplePicture(4, 4);
    for (const char* state : {"_n", "_d", "_o"}) {
        const std::string name = std::string("config/3") + state + ".png";
        if (name != missing) skin.emplace_back(name, picture);
    }
    return skin;
}

class SkinpackCheck : public ::testing::Test {
protected:
    SkinpackRun CheckFolder(const SkinMembers& members) {
        const std::string folder = "skin" + std::to_string(++m_folders);
        WriteFolder(dir, folder, members);
        return RunSkinpack({"check", dir.Path() + "/" + folder});
    }

    TempDir dir;

private:
    int m_folders = 0;
};

TEST_F(SkinpackCheck, SampleSkinIsClean) {
    const SkinpackRun run = CheckFolder(SampleSkin());
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "");
}

// Texts exactly as long as their fields hold, and rectangles touching the sheet's
// edges, are still clean.
TEST_F(SkinpackCheck, LimitsThemselvesAreClean) {
    const SkinpackRun run = CheckFolder(SampleSkinWith(
        "[global]\ntitle=" + Bytes(127, 't') + "\ngameheader=" + Bytes(63, 'h') +
        "\n[link2]\nurl=" + Bytes(255, 'u') + "\n[menu1]\ntitle=" + Bytes(31, 'm') +
        "\n[gamebutton1]\ntips=" + Bytes(31, 'p') + "\n[gamePic17]\nx=192\ny=30\n"
        "[gamePic1]\ny=6\n"));  // its three states end at 6 + 3*10 + 2*2 = 40
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out, "");
}

TEST_F(SkinpackCheck, EachFaultIsReportedAlone) {
    struct Case { const char* what; SkinMembers skin; const char* line; };
    const Case cases[] = {
        {"missing logo", Without(SampleSkin(), "config/logo.png"), "missing picture: config/logo.png"},
        {"missing pressed picture of a link button", Without(SampleSkin(), "config/2_d.png"),
         "missing picture: config/2_d.png"},
        {"missing style sheet", Without(SampleSkin(), "config/style.png"), "missing picture: config/style.png"},
        {"launcher background does not decode", Replacing(SampleSkin(), "config/main1.png", "GIF89a"),
         "picture does not decode: config/main1.png"},
        {"style sheet does not decode", Replacing(SampleSkin(), "config/style.png", "\x89PNG\r\n\x1a\n broken"),
         "picture does not decode: config/style.png"},
        {"minimise button lacks its pictures too",
         MinimiseButtonLacking("config/3_d.png"), "missing picture: config/3_d.png"},
        {"game picture beyond the right edge", SampleSkinWith("[gamePic3]\nx=195\n"), "[gamePic3] rectangle"},
        {"game picture with no area", SampleSkinWith("[gamePic4]\nheight=0\n"), "[gamePic4] rectangle"},
        {"game picture left of the sheet", SampleSkinWith("[gamePic5]\nx=-1\n"), "[gamePic5] rectangle"},
        {"button states below the sheet", SampleSkinWith("[gamePic1]\ny=7\n"), "[gamePic1] is a button picture"},
        {"server panel button states below the sheet", SampleSkinWith("[gamePic18]\ninterval=20\n"),
         "[gamePic18] is a button picture"},
        {"button image beyond picCount", SampleSkinWith("[gamebutton1]\nimage=19\n"),
         "[gamebutton1] image = 19 names no picture"},
        {"button image 0", SampleSkinWith("[gamebutton1]\nimage=0\n"), "[gamebutton1] image = 0 names no picture"},
        {"edge image 0", SampleSkinWith("[global]\nedgeImage5=0\n"), "[global] edgeImage5 = 0 names no picture"},
        {"edge image beyond picCount", SampleSkinWith("[global]\nedgeImage8=40\n"),
         "[global] edgeImage8 = 40 names no picture"},
        {"fewer than 18 pictures", SampleSkinWith("[global]\npicCount=17\n"), "picCount is 17"},
        {"global text cut", SampleSkinWith("[global]\ntitle=" + Bytes(128, 't') + "\n"),
         "[global] title is 128 bytes long; its field of 128 bytes keeps 127"},
        {"gameheader cut", SampleSkinWith("[global]\ngameheader=" + Bytes(64, 'h') + "\n"),
         "[global] gameheader is 64 bytes long"},
        {"platform key cut", SampleSkinWith("[global]\nsign=" + Bytes(300, 's') + "\n"),
         "[global] sign is 300 bytes long; its field of 255 bytes keeps 254"},
        {"link url cut", SampleSkinWith("[link2]\nurl=" + Bytes(256, 'u') + "\n"), "[link2] url is 256 bytes long"},
        {"menu title cut", SampleSkinWith("[menu1]\ntitle=" + Bytes(32, 'm') + "\n"), "[menu1] title is 32 bytes"},
        {"button title cut", SampleSkinWith("[gamebutton1]\ntitle=" + Bytes(40, 'b') + "\n"),
         "[gamebutton1] title is 40 bytes"},
        {"button url cut", SampleSkinWith("[gamebutton1]\nurl=" + Bytes(256, 'b') + "\n"),
         "[gamebutton1] url is 256 bytes"},
        {"button tips cut", SampleSkinWith("[gamebutton1]\ntips=" + Bytes(32, 'b') + "\n"),
         "[gamebutton1] tips is 32 bytes"},
        {"linkCount below 1", SampleSkinWith("[global]\nlinkCount=0\n"), "linkCount is below 1"},
        {"a count no skin comes near", SampleSkinWith("[global]\ngameButtonCount=99999999\n"),
         "gameButtonCount is 99999999, more than 10000"},
    };
    for (const Case& c : cases) {
        const SkinpackRun run = CheckFolder(c.skin);
        EXPECT_EQ(run.exitCode, 1) << c.what;
        const std::vector<std::string> lines = Lines(run.out);
        ASSERT_EQ(lines.size(), 1u) << c.what << ":\n" << run.out;
        EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << c.what << ": " << lines[0];
    }
}

// The demo key's private half is in the repository: a skin that trusts it is
// told so, however the key is written, without failing the check.
TEST_F(SkinpackCheck, WarnsAboutTheDemoUpdateKey) {
    const std::string body = "MCowBQYDK2VwAyEALwDOK4DE4wod/9ljt6RNh3x9tZqojBfM+epmjRLP2Y4=";
    struct Case { const char* what; std::string key; bool warned; };
    const Case cases[] = {
        {"bare base64 body", body, true},
        {"PEM with written line breaks", "-----BEGIN PUBLIC KEY-----\\n" + body + "\\n-----END PUBLIC KEY-----", true},
        {"another key", "MCowBQYDK2VwAyEAm0Jx2v2m6hZ0bX5p1yqk0mYbC3Q1H8FZbW4ZrI0m3bA=", false},
        {"no key", "", false},
    };
    for (const Case& c : cases) {
        const SkinpackRun run = CheckFolder(SampleSkinWith("[global]\nupdatePublicKey=" + c.key + "\n"));
        EXPECT_EQ(run.exitCode, 0) << c.what << ": " << run.out;
        EXPECT_EQ(run.out, "") << c.what;
        EXPECT_EQ(run.err.find("demo platform's test key") != std::string::npos, c.warned) << c.what << ": " << run.err;
    }
}

TEST_F(SkinpackCheck, SeveralFaultsAreAllListed) {
    const SkinpackRun run = CheckFolder(Without(SampleSkinWith("[global]\npicCount=3\n"), "config/logo.png"));
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::string> lines = Lines(run.out);
    // The logo, picCount, edge images 4 to 8.
    EXPECT_EQ(lines.size(), 7u) << run.out;
}

TEST_F(SkinpackCheck, ChecksASkinnedExecutableToo) {
    const std::string exe = dir.Write("client", MakeElf64(0x400) + MakeZip(Without(SampleSkin(), "config/logo.png")));
    const SkinpackRun run = RunSkinpack({"check", exe});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "missing picture: config/logo.png is named by the configuration but not in the package\n");
}

TEST_F(SkinpackCheck, UnreadablePackageGivesTheClientsMessage) {
    struct Case { const char* what; Bytes file; const char* message; };
    const Case cases[] = {
        {"nothing appended", MakeElf64(0x400), "没有附加配置文件,请打包配置文件"},
        {"non-ZIP tail", MakePe32(0x800) + "garbage", "OpenZip失败"},
        {"no configuration", MakeZip({{"config/main1.png", "x"}}), "读取ini文件失败"},
    };
    for (const Case& c : cases) {
        const SkinpackRun run = RunSkinpack({"check", dir.Write("input", c.file)});
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << c.what;
    }
}

}  // namespace
