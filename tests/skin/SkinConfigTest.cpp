/*
 * Tests reading a skin: the INI text of config/cg.txt and the pictures, both taken from a ZIP
 * package. SkinFixture writes such a package to a temporary directory, then opens it, loads the
 * INI and parses it, each step only after the one before succeeded; opened and parsed keep the
 * outcome for the test to check. Single keys can be looked up without parsing. The recording
 * reporter collects messages, which tells silent failures from reported ones.
 */
#include "skin/SkinConfig.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>

#include "base/PngDecoder.h"
#include "support/TestFiles.h"

namespace {

// A skin package holding the given configuration text and pictures.
class SkinFixture {
public:
    // Takes extra by value to append the configuration as the last package item. Nothing is
    // asserted here, so that tests can also use packages that must fail; opened stays false if the
    // package opens but its INI is refused.
    explicit SkinFixture(const Bytes& cgTxt, std::vector<std::pair<std::string, Bytes>> extra = {})
        : config(reporter, decoder) {
        extra.emplace_back("config/cg.txt", cgTxt);
        path = dir.Write("skin.zip", MakeZip(extra));
        opened = config.OpenPackageFile(path) && config.LoadIni("config/cg.txt");
        parsed = opened && config.ParseConfig();
    }

    // Members are built in this order and destroyed in reverse: config is constructed with
    // reporter and decoder, so it must come after them, and the directory outlives the config that
    // opened a file in it.
    TempDir dir;
    std::string path;
    RecordingReporter reporter;
    PngDecoder decoder;
    SkinConfig config;
    bool opened = false;
    bool parsed = false;
};

// Supplies the least that ParseConfig accepts, a linkCount of 1. The given lines land inside
// [global], ahead of [link1], so their keys are global ones as long as they open no section.
Bytes WithGlobal(const Bytes& lines) { return "[global]\nlinkCount=1\n" + lines + "\n[link1]\ntype=4\n"; }

TEST(SkinConfig, IniDialect) {
    struct Case { const char* what; Bytes file; const char* section; const char* key; const char* expected; };
    // Most of these files have no linkCount, so ParseConfig would reject them; the lookups work on
    // the loaded INI alone.
    const Case cases[] = {
        {"blanks around = and at the end dropped", "[global]\npicCount = 18  \t\n", "global", "picCount", "18"},
        {"names are case-insensitive", "[GLOBAL]\nLINKCOUNT=3\n", "global", "linkCount", "3"},
        {"a repeated key keeps its last value", "[global]\ntitle=a\ntitle=b\n", "global", "title", "b"},
        {"a repeated section adds to the first", "[global]\na=1\n[other]\n[global]\nb=2\n", "global", "a", "1"},
        {"; inside a value belongs to it", "[global]\nurl=http://x/?a=1;b=2 ; not a comment\n", "global", "url",
         "http://x/?a=1;b=2 ; not a comment"},
        {"comment lines with ; and #", "[global]\n;title=a\n  # title=b\ntitle=c\n", "global", "title", "c"},
        {"blanks inside the brackets dropped, rest of line ignored", "[  global  ] trailing\nk=v\n", "global", "k", "v"},
        {"a line without ] opens no section", "[global]\n[broken\nk=v\n", "global", "k", "v"},
        {"a line without = is ignored", "[global]\njustaword\nk=v\n", "global", "justaword", "(default)"},
        {"an empty key is ignored", "[global]\n=v\n", "global", "", "(default)"},
        {"CR-only line ends", "[global]\rk=v\rj=w\r", "global", "j", "w"},
        {"an empty value is empty, not the default", "[global]\nk=\n", "global", "k", ""},
        {"no quoting", "[global]\nk=\"quoted\"\n", "global", "k", "\"quoted\""},
        {"keys before any section belong to no section", "k=v\n[global]\n", "global", "k", "(default)"},
    };
    for (const Case& c : cases) {
        SkinFixture skin(c.file);
        ASSERT_TRUE(skin.opened) << c.what;
        // The default comes back only when the key is absent, which separates "k=" (empty text)
        // from a line that was ignored.
        EXPECT_STREQ(skin.config.GetText(c.section, c.key, "(default)"), c.expected) << c.what;
    }
}

TEST(SkinConfig, NumberRule) {
    struct Case { Bytes value; int expected; };
    // Digits are read up to the first character that does not fit: 12px gives 12, 0x1C stops at
    // the x and gives 0, and a blank after the sign leaves no digits. Values beyond the int range
    // stop at its ends. An empty value or a word gives 0, not the default 555. The lowest int is
    // written as a difference because 2147483648 does not fit an int.
    const Case cases[] = {
        {"-28", -28}, {"0x1C", 0}, {"12px", 12}, {"", 0}, {"+7", 7}, {"  42", 42},
        {"abc", 0}, {"- 5", 0}, {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        SkinFixture skin("[global]\nn=" + c.value + "\n");
        EXPECT_EQ(skin.config.GetInt("global", "n", 555), c.expected) << "value '" << c.value << "'";
    }
    SkinFixture absent("[global]\n");
    EXPECT_EQ(absent.config.GetInt("global", "n", 555), 555);
}

TEST(SkinConfig, DefaultsOfAMinimalFile) {
    SkinFixture skin(WithGlobal(""));
    ASSERT_TRUE(skin.parsed);
    const GlobalSettings& g = skin.config.GetGlobals();
    EXPECT_EQ(g.port, 80);
    EXPECT_EQ(g.minGameWidth, 800);
    EXPECT_EQ(g.minGameHeight, 600);
    EXPECT_EQ(g.titleColor, 16777215);
    EXPECT_EQ(g.loginCenterColor, 16777215);
    EXPECT_EQ(skin.config.GetEdgeImages(), std::vector<int>(8, 9));
    EXPECT_STREQ(skin.config.GetLinks()[0].url, "_blank");
    EXPECT_TRUE(skin.config.GetMenus().empty());
    EXPECT_TRUE(skin.config.GetGamePics().empty());
    EXPECT_TRUE(skin.config.GetGameButtons().empty());
}

// The number rule decides: whatever reads as 0 (an empty value or a word too)
// turns compositing off; a skin without the key is told from one that says 1,
// so that the client can choose from the machine only when the skin is silent.
TEST(SkinConfig, WebCompositingIsOnUnlessTheSkinSaysZero) {
    struct Case { Bytes line; int expected; bool set; };
    // A trailing comment does no harm to a number: "0 ; 2D game" reads as 0. Presence is checked
    // apart from the value, as an absent key and webCompositing=1 both give 1.
    const Case cases[] = {
        {"", 1, false}, {"webCompositing=0", 0, true}, {"webCompositing=1", 1, true},
        {"WEBCOMPOSITING = 0 ; 2D game", 0, true}, {"webCompositing=-1", -1, true}, {"webCompositing=", 0, true},
        {"webCompositing=no", 0, true}, {"webCompositing=2", 2, true}, {"webcompositing = 1", 1, true},
    };
    for (const Case& c : cases) {
        SkinFixture skin(WithGlobal(c.line));
        ASSERT_TRUE(skin.parsed) << c.line;
        EXPECT_EQ(skin.config.GetGlobals().webCompositing, c.expected) << "'" << c.line << "'";
        EXPECT_EQ(skin.config.GetGlobals().webCompositingSet, c.set) << "'" << c.line << "'";
    }
}

// webGL reads like webCompositing: what reads as 0 turns WebGL off, and a
// skin without the key is told from one that says 1.
TEST(SkinConfig, WebGlIsOnUnlessTheSkinSaysZero) {
    struct Case { Bytes line; int expected; bool set; };
    // The last case turns off compositing only: webGL stays 1 and unset, so the other key has no
    // effect on it.
    const Case cases[] = {
        {"", 1, false}, {"webGL=0", 0, true}, {"webGL=1", 1, true}, {"WEBGL = 0 ; 2D game", 0, true},
        {"webGL=", 0, true}, {"webGL=no", 0, true}, {"webgl = 2", 2, true}, {"webCompositing=0", 1, false},
    };
    for (const Case& c : cases) {
        SkinFixture skin(WithGlobal(c.line));
        ASSERT_TRUE(skin.parsed) << c.line;
        EXPECT_EQ(skin.config.GetGlobals().webGL, c.expected) << "'" << c.line << "'";
        EXPECT_EQ(skin.config.GetGlobals().webGLSet, c.set) << "'" << c.line << "'";
    }
}

// Only "edge" asks for WebView2; a misspelt or empty value keeps the IE control,
// and so does a comment after the name, as text values keep what follows them.
TEST(SkinConfig, WebEngineIsIeUnlessTheSkinSaysEdge) {
    struct Case { Bytes line; WebEngineName expected; };
    // The whole value is compared without regard to case: Edge matches, while edge2 and "edge ;
    // WebView2" do not.
    const Case cases[] = {
        {"", WebEngineName::Ie}, {"webEngine=edge", WebEngineName::Edge}, {"WEBENGINE = Edge", WebEngineName::Edge},
        {"webEngine=edge ; WebView2", WebEngineName::Ie},
        {"webEngine=ie", WebEngineName::Ie}, {"webEngine=", WebEngineName::Ie}, {"webEngine=edge2", WebEngineName::Ie},
        {"webEngine=webview2", WebEngineName::Ie}, {"webEngine=1", WebEngineName::Ie},
    };
    for (const Case& c : cases) {
        SkinFixture skin(WithGlobal(c.line));
        ASSERT_TRUE(skin.parsed) << c.line;
        EXPECT_EQ(skin.config.GetGlobals().webEngine, c.expected) << "'" << c.line << "'";
    }
}

TEST(SkinConfig, OneMissingEdgeImageKeepsItsDefault) {
    SkinFixture skin(WithGlobal("edgeImage1=1\nedgeImage2=2\nedgeImage3=3\nedgeImage4=4\n"
                                "edgeImage6=6\nedgeImage7=7\nedgeImage8=8"));
    EXPECT_EQ(skin.config.GetEdgeImages(), (std::vector<int>{1, 2, 3, 4, 9, 6, 7, 8}));
}

TEST(SkinConfig, LinkCountBelowOneIsRejectedSilently) {
    // An absent count, 0, a negative one and a word are all treated as less than 1. Only parsing
    // fails: the INI itself was loaded.
    for (const char* count : {"", "linkCount=0", "linkCount=-3", "linkCount=abc"}) {
        SkinFixture skin("[global]\n" + Bytes(count) + "\n[link1]\ntype=4\n");
        EXPECT_TRUE(skin.opened);
        EXPECT_FALSE(skin.parsed) << count;
        EXPECT_TRUE(skin.reporter.messages.empty());
    }
}

TEST(SkinConfig, CountsDecideWhichSectionsAreRead) {
    // Sections are read by number from 1 to the count: [link3] and [gamebutton4] lie beyond theirs
    // and are ignored, while the missing [link2] and [gamebutton3] still yield entries filled with
    // defaults.
    SkinFixture skin(
        "[global]\nlinkCount=2\nmenuCount=1\npicCount=2\ngameButtonCount=3\n"
        "[link1]\nurl=http://a/\nx=5\ntype=1\n"
        "[link3]\nurl=http://never-read/\n"
        "[menu1]\ntitle=Full screen\ntype=3\nshortCut=8\n"
        "[gamePic1]\nx=1\ny=2\nwidth=30\nheight=20\ninterval=4\ncount=3\n"
        "[gamePic2]\nwidth=11\nheight=12\n"
        "[gamebutton1]\nimage=2\ntype=5\ncolor=255\n"
        "[gamebutton2]\nimage=3\n"
        "[gamebutton4]\nimage=1\n");
    ASSERT_TRUE(skin.parsed);
    const auto& links = skin.config.GetLinks();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_STREQ(links[0].url, "http://a/");
    EXPECT_EQ(links[0].x, 5);
    EXPECT_STREQ(links[1].url, "_blank");  // missing section within the count: defaults
    ASSERT_EQ(skin.config.GetMenus().size(), 1u);
    EXPECT_EQ(skin.config.GetMenus()[0].shortCut, 8);
    ASSERT_EQ(skin.config.GetGamePics().size(), 2u);
    EXPECT_EQ(skin.config.GetGamePics()[0].interval, 4);
    const auto& buttons = skin.config.GetGameButtons();
    ASSERT_EQ(buttons.size(), 3u);
    // A button's size is that of the picture its image number names, counted from 1: image=2 takes
    // 11 x 12 from [gamePic2], which is at index 1.
    EXPECT_EQ(buttons[0].width, 11);
    EXPECT_EQ(buttons[0].height, 12);
    EXPECT_EQ(buttons[0].color, 255);
    EXPECT_EQ(buttons[1].width, 0);  // picture 3 does not exist
    EXPECT_EQ(buttons[1].height, 0);
    EXPECT_EQ(buttons[2].image, 0);  // [gamebutton3] missing: defaults
    EXPECT_EQ(buttons[2].color, 16777215);
}

TEST(SkinConfig, HugeCountsAreCutInsteadOfExhaustingMemory) {
    SkinFixture skin("[global]\nlinkCount=2000000000\npicCount=99999999\n[link1]\ntype=4\n");
    ASSERT_TRUE(skin.parsed);
    // The count is lowered to 10000 and parsing goes on; sections that do not exist still give
    // entries.
    EXPECT_EQ(skin.config.GetLinks().size(), 10000u);
    EXPECT_EQ(skin.config.GetGamePics().size(), 10000u);
}

TEST(SkinConfig, LongTextsAreCutToTheirFields) {
    const Bytes forty(40, 'T');
    const Bytes long300(300, 'u');
    SkinFixture skin("[global]\nlinkCount=1\ngameButtonCount=1\ntitle=" + long300 + "\nsign=" + long300 +
                     "\n[link1]\nurl=" + long300 + "\n[gamebutton1]\ntitle=" + forty + "\ntips=" + forty +
                     "\nurl=" + long300 + "\n");
    ASSERT_TRUE(skin.parsed);
    const GameButtonEntry& button = skin.config.GetGameButtons()[0];
    // The conversion to std::string stops at the first NUL, so an exact length also shows that the
    // cut text is terminated. Limits differ by field: 31 for a button's title and tips, 127 for
    // the global title, 254 for sign, 255 for the urls.
    EXPECT_EQ(std::string(button.title), forty.substr(0, 31));
    EXPECT_EQ(std::string(button.tips), forty.substr(0, 31));
    EXPECT_EQ(std::string(button.url), long300.substr(0, 255));
    EXPECT_EQ(std::string(skin.config.GetGlobals().title), long300.substr(0, 127));
    EXPECT_EQ(std::string(skin.config.GetGlobals().sign), long300.substr(0, 254));
    EXPECT_EQ(std::string(skin.config.GetLinks()[0].url), long300.substr(0, 255));
}

TEST(SkinConfig, TextsStayInTheSkinsCodePage) {
    const Bytes gbkTitle = "\xD1\xDD\xCA\xBE\xD3\xCE\xCF\xB7";  // four GBK characters
    SkinFixture skin(WithGlobal("title=" + gbkTitle));
    // Eight bytes must come back as they are; converted to UTF-8, the four characters would take
    // twelve.
    EXPECT_EQ(std::string(skin.config.GetGlobals().title), gbkTitle);
}

TEST(SkinConfig, MissingOrDamagedIniShowsItsMessage) {
    TempDir dir;
    RecordingReporter reporter;
    PngDecoder decoder;
    SkinConfig config(reporter, decoder);
    // Item names in a package are case-sensitive, unlike section and key names. The fixture would
    // add config/cg.txt itself, so it cannot be used here.
    ASSERT_TRUE(config.OpenPackageFile(dir.Write("skin.zip", MakeZip({{"config/CG.TXT", "x"}}))));
    EXPECT_FALSE(config.LoadIni("config/cg.txt"));
    EXPECT_EQ(reporter.messages, std::vector<std::string>{"读取ini文件失败"});
}

TEST(SkinConfig, ImagesDecodeWithStraightAlphaAndMissingOnesAreReported) {
    // Straight alpha leaves the colour alone: 0x80FF0000, half-transparent red, would become
    // 0x80800000 if premultiplied.
    const std::vector<std::uint32_t> pixels = {0x80FF0000u, 0x00000000u, 0xFF00FF00u, 0x400000FFu};
    SkinFixture skin(WithGlobal(""), {{"config/main1.png", MakePng(2, 2, pixels)},
                                      {"config/broken.png", "not a png"}});
    Picture picture;
    ASSERT_TRUE(skin.config.LoadImage("config/main1.png", picture));
    EXPECT_EQ(picture.pixels, pixels);

    EXPECT_FALSE(skin.config.LoadImage("config/broken.png", picture));
    EXPECT_TRUE(skin.reporter.messages.empty());
    // The launcher background exists but does not decode: still true, picture empty.
    EXPECT_TRUE(skin.config.LoadGdiplusImage("config/broken.png", picture));
    // The same object held the 2 x 2 picture before, so a failed decode must not leave old pixels
    // in it.
    EXPECT_FALSE(picture.IsValid());

    EXPECT_FALSE(skin.config.LoadImage("config/logo.png", picture));
    EXPECT_FALSE(skin.config.LoadImage("config/logo.png", picture));
    EXPECT_EQ(skin.reporter.messages, std::vector<std::string>(2, "读取图片失败"));
}

// A small PNG whose header claims width x height (its CRC kept right, so that
// only the size is wrong).
Bytes PngClaiming(std::uint32_t width, std::uint32_t height) {
    Bytes png = MakePng(1, 1, {0xFF000000u});
    for (int i = 0; i < 4; ++i) {
        // Width is at byte 16 and height at byte 20, both high byte first: 16384 is written as 00
        // 00 40 00.
        png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    // The checksum covers the header's 4-byte type and 13 data bytes, 17 from byte 12 on, and is
    // stored at byte 29. It must be computed after the size is patched in.
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    return png;
}

TEST(SkinConfig, PicturesOverSixteenMegapixelsAreRefusedAsUnreadable) {
    struct Case { const char* what; std::uint32_t width, height; bool refused; };
    // The limit is 4096 * 4096 = 16777216 pixels, and a second one holds for each side, as 16385 x
    // 1 is few pixels. With both sides at 0xFFFFFFFF a 32-bit product would wrap to 1 and look
    // tiny.
    const Case cases[] = {
        {"16384 x 16384 (1 GiB decoded)", 16384, 16384, true},
        {"one row over 16 M pixels", 4096, 4097, true},
        {"a side over 16384", 16385, 1, true},
        {"a side of 4 G", 0xFFFFFFFFu, 0xFFFFFFFFu, true},
        {"16 M pixels exactly", 4096, 4096, false},
    };
    for (const Case& c : cases) {
        SkinFixture skin(WithGlobal(""), {{"config/big.png", PngClaiming(c.width, c.height)}});
        Picture picture;
        // The small file holds no such picture: it never decodes; only a refused size says so.
        EXPECT_FALSE(skin.config.LoadImage("config/big.png", picture)) << c.what;
        EXPECT_EQ(skin.config.LoadGdiplusImage("config/big.png", picture), !c.refused) << c.what;
        // A refused size is reported by both calls, giving two messages; an accepted one fails to
        // decode in silence.
        EXPECT_EQ(skin.reporter.messages, std::vector<std::string>(c.refused ? 2 : 0, "读取图片失败")) << c.what;
        EXPECT_FALSE(picture.IsValid()) << c.what;
    }
    EXPECT_TRUE(IsOversizedPng(reinterpret_cast<const std::uint8_t*>(PngClaiming(16384, 16384).data()), 33));
    // Counted from 0, the height ends with byte 23, so 24 bytes are needed to judge the size; with
    // 23 the answer is no.
    EXPECT_FALSE(IsOversizedPng(reinterpret_cast<const std::uint8_t*>(PngClaiming(16384, 16384).data()), 23));
}

TEST(SkinConfig, ConfigurationOverOneMebibyteIsNotLoaded) {
    const Bytes head = WithGlobal("title=Big");
    const std::size_t kMiB = 1024 * 1024;
    struct Case { const char* what; std::size_t size; bool loaded; };
    const Case cases[] = {{"1 MiB", kMiB, true}, {"1 MiB and a byte", kMiB + 1, false}, {"8 MiB", 8 * kMiB, false}};
    for (const Case& c : cases) {
        // Padding in a comment line keeps the configuration valid.
        const Bytes file = head + "\n;" + std::string(c.size - head.size() - 3, 'x') + "\n";
        // The line break and semicolon before the padding and the line break after it are the 3
        // bytes subtracted above.
        ASSERT_EQ(file.size(), c.size);
        SkinFixture skin(file);
        EXPECT_EQ(skin.opened, c.loaded) << c.what;
        EXPECT_EQ(skin.parsed, c.loaded) << c.what;
        EXPECT_EQ(skin.reporter.messages, std::vector<std::string>(c.loaded ? 0 : 1, "装载ini文件失败")) << c.what;
    }
}

}  // namespace
