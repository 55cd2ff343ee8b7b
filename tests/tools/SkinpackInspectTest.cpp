/*
 * Checks that `skinpack inspect` prints the same JSON for a skin however it is packaged, and that
 * unusable input gives a message and no JSON. The fixture writes the sample skin as a folder and
 * builds it into a package before each test; Skinned then appends that package to an executable.
 * The tests depend on build and append working, since both run as real processes whose results
 * inspect reads back.
 */
#include <gtest/gtest.h>
#include <json/reader.h>

#include "support/TestFiles.h"
#include "tools/SampleSkin.h"
#include "tools/SkinpackRun.h"

namespace {

Json::Value ParseJson(const std::string& text) {
    Json::Value value;
    std::string errors;
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // A parse error marks the test as failed but does not stop it; the caller goes on with
    // whatever value holds.
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) ADD_FAILURE() << errors << text;
    return value;
}

// The sample skin as a folder and built into a package.
class SkinpackInspect : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFolder(dir, "skin", SampleSkin());
        const SkinpackRun run = RunSkinpack({"build", folder, "-o", package});
        // A fatal failure in SetUp makes GoogleTest skip the test body, which would otherwise run
        // without a package.
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }

    // The package appended to exe.
    std::string Skinned(const Bytes& exe, const std::string& name) {
        // name has to differ between calls in one test, because the plain executable and the
        // result share a directory.
        const std::string out = dir.Path() + "/" + name;
        const SkinpackRun run = RunSkinpack({"append", dir.Write(name + ".plain", exe), package, "-o", out});
        // EXPECT, since ASSERT returns without a value and cannot be used in a function that
        // returns a string.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return out;
    }

    // Has to stay above the two paths: members are initialised in order of declaration, and both
    // call dir.Path().
    TempDir dir;
    const std::string folder = dir.Path() + "/skin";
    const std::string package = dir.Path() + "/skin.zip";
};

// build -> append -> inspect, onto a generated ELF, a generated PE32 and a real
// ELF (skinpack itself); the folder and the bare package read the same.
TEST_F(SkinpackInspect, RoundTripThroughEveryKindOfInput) {
    const std::string inputs[] = {
        folder,
        package,
        Skinned(MakeElf64(0x400), "elf"),
        Skinned(MakePe32(0x800), "pe"),
        Skinned(ReadFileBytes(SKINPACK_PATH), "real-elf"),
    };
    // The folder's output is the reference, which ties the other inputs to the values checked
    // further down.
    const SkinpackRun first = RunSkinpack({"inspect", inputs[0]});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_TRUE(first.err.empty());
    for (const std::string& input : inputs) {
        const SkinpackRun run = RunSkinpack({"inspect", input});
        EXPECT_EQ(run.exitCode, 0) << input << ": " << run.err;
        EXPECT_EQ(run.out, first.out) << input;
    }

    const Json::Value skin = ParseJson(first.out);
    EXPECT_EQ(skin["gameheader"].asString(), "/game/enter");
    const Json::Value& globals = skin["globals"];
    EXPECT_EQ(globals["title"].asString(), kSampleTitleUtf8);
    EXPECT_EQ(globals["port"].asInt(), 80);
    EXPECT_EQ(globals["minGameWidth"].asInt(), 800);
    EXPECT_EQ(globals["titleColor"].asInt(), 16777215);
    // A missing field would read as null, so this shows that the field is present as text,
    // whatever it holds.
    EXPECT_TRUE(globals["notityTitle"].isString());
    EXPECT_TRUE(globals["gameDomain"].isString());
    EXPECT_EQ(globals["webCompositing"].asInt(), 1);
    EXPECT_EQ(globals["webGL"].asInt(), 1);
    // A field added to or removed from the output has to be counted here.
    EXPECT_EQ(globals.size(), 45u);  // every field of the global settings
    EXPECT_EQ(globals["webEngine"].asString(), "ie");
    EXPECT_EQ(skin["edgeImages"], ParseJson("[1,2,3,4,5,6,7,8]"));
    EXPECT_EQ(skin["links"], ParseJson(R"([
        {"url": "http://127.0.0.1/login", "x": 1, "y": 2, "width": 30, "height": 40, "type": 4},
        {"url": "http://127.0.0.1/news", "x": 5, "y": 6, "width": 0, "height": 0, "type": 1}])"));
    EXPECT_EQ(skin["menus"], ParseJson(R"([{"title": "Full screen", "type": 3, "shortCut": 8}])"));
    ASSERT_EQ(skin["gamePics"].size(), 18u);
    // The array counts from 0 and the sections from 1, so this is [gamePic18].
    EXPECT_EQ(skin["gamePics"][17], ParseJson(R"({"x": 170, "y": 0, "width": 8, "height": 10, "interval": 2,
                                                   "count": 3})"));
    EXPECT_EQ(skin["gameButtons"], ParseJson(R"([{"x": -34, "y": 6, "type": 5, "image": 1, "color": 16777215,
        "shortCut": 0, "title": "", "url": "", "tips": "close", "width": 8, "height": 10}])"));
}

TEST_F(SkinpackInspect, TextsThatAreNotGbkComeOutReplaced) {
    // The literal is split because b is a hexadecimal digit and would be read as part of the
    // escape. 0xFF begins no GBK character, and 0xD1 begins one that the line end cuts off; each
    // becomes one U+FFFD and the b between them survives.
    WriteFolder(dir, "odd", SampleSkinWith("[menu1]\ntitle=a\xFF" "b\xD1\n"));
    const SkinpackRun run = RunSkinpack({"inspect", dir.Path() + "/odd"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ParseJson(run.out)["menus"][0]["title"].asString(), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

TEST_F(SkinpackInspect, DamagedInputsGiveTheClientsMessage) {
    const Bytes zip = MakeZip(SampleSkin());
    Bytes damagedConfig = MakeZip({{"config/cg.txt", SampleConfig()}, {"config/main1.png", "x"}});
    // A ZIP local header has 30 fixed bytes and the name config/cg.txt 13, so this is byte 48, the
    // sixth of the data. The directory stays intact: the archive opens and only unpacking the
    // configuration fails.
    damagedConfig[30 + 13 + 5] = static_cast<char>(damagedConfig[30 + 13 + 5] ^ 0x55);  // inside the deflated data
    Bytes badLfanew = MakePe32(0x800);
    // At 0x3C a PE file keeps the offset of its header. These bytes are 0x7FFFFFF0 in
    // little-endian order, far past the end, and adding 16 or more overflows a signed 32-bit
    // integer.
    badLfanew.replace(0x3C, 4, "\xF0\xFF\xFF\x7F");

    struct Case { const char* what; Bytes file; const char* message; };
    // Cutting 10 bytes leaves the ZIP end record, at least 22 long, incomplete. The UTF-16 text is
    // given its length of 8 because it contains zeros. A linkCount below 1, which check lists on
    // stdout, is an error on stderr here.
    const Case cases[] = {
        {"nothing appended (PE)", MakePe32(0x800), "没有附加配置文件,请打包配置文件"},
        {"nothing appended (ELF)", MakeElf64(0x400), "没有附加配置文件,请打包配置文件"},
        {"truncated PE", (MakePe32(0x800) + zip).substr(0, 0x400), "没有附加配置文件,请打包配置文件"},
        {"bad e_lfanew", badLfanew + zip, "没有附加配置文件,请打包配置文件"},
        {"section table past the end", MakePe32(0x800, 0x7FFF) + zip, "没有附加配置文件,请打包配置文件"},
        {"non-ZIP tail", MakeElf64(0x400) + "not a zip archive at all", "OpenZip失败"},
        {"ZIP cut in half", MakeElf64(0x400) + zip.substr(0, zip.size() / 2), "OpenZip失败"},
        {"ZIP cut inside its end record", MakeElf64(0x400) + zip.substr(0, zip.size() - 10), "OpenZip失败"},
        {"neither executable nor ZIP", "just some text", "OpenZip失败"},
        {"empty file", "", "CreateMapFile fail"},
        {"no config/cg.txt", MakeZip(Without(SampleSkin(), "config/cg.txt")), "读取ini文件失败"},
        {"damaged config/cg.txt", damagedConfig, "装载ini文件失败"},
        {"linkCount below 1", MakeZip(SampleSkinWith("[global]\nlinkCount=0\n")), "linkCount is below 1"},
        {"a count no skin comes near", MakeZip(SampleSkinWith("[global]\npicCount=2147483647\n")),
         "picCount is 2147483647"},
        {"no launcher background", MakeZip(Without(SampleSkin(), "config/main1.png")), "读取图片失败"},
        // The client ends its start on a background that does not decode, too.
        {"launcher background cut short",
         MakeZip(Replacing(SampleSkin(), "config/main1.png", SamplePicture(6, 4).substr(0, 60))), "读取图片失败"},
        {"configuration in UTF-16", MakeZip(Replacing(SampleSkin(), "config/cg.txt", Bytes("\xFF\xFE[\0g\0]\0", 8))),
         "config/cg.txt:1: the file is UTF-16 text"},
    };
    for (const Case& c : cases) {
        const SkinpackRun run = RunSkinpack({"inspect", dir.Write("input", c.file)});
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
        // Output begun before the failure would count as an error too.
        EXPECT_TRUE(run.out.empty()) << c.what;
    }
}

TEST_F(SkinpackInspect, MissingInputIsNamed) {
    const SkinpackRun run = RunSkinpack({"inspect", dir.Path() + "/nothing-here"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("nothing-here"), std::string::npos) << run.err;
}

}  // namespace
