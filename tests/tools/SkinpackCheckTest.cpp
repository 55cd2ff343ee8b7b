/*
 * Runs `skinpack check` in a process of its own on altered copies of a sample skin and compares
 * exit code and output. A test appends configuration lines to the sample, or swaps, drops or adds
 * members, writes the result to a temporary folder or file and hands that path to the tool. Faults
 * are expected on stdout, one per line, with exit code 1; warnings go to stderr and leave the exit
 * code at 0. A package that cannot be read gives exit code 1, a message on stderr and an empty
 * stdout. Expected line numbers depend on the layout of the sample configuration.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "support/TestFiles.h"
#include "tools/SampleSkin.h"
#include "tools/SkinpackRun.h"

namespace {

// A final newline adds no empty entry and empty text gives an empty vector, so the size is the
// number of lines printed. A last line without its newline still counts.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Where the appended lines of SampleSkinWith start in config/cg.txt.
std::string At(int appendedLine) {
    const Bytes config = SampleConfig();
    const int before = static_cast<int>(std::count(config.begin(), config.end(), '\n'));
    return "config/cg.txt:" + std::to_string(before + appendedLine) + ": ";
}

// The sample with a third link, a minimise button, that has all its pictures but one.
SkinMembers MinimiseButtonLacking(const std::string& missing) {
    // The appended linkCount overrides the sample's own, because the last setting of a key is the
    // one read. Without it [link3] would lie beyond the count.
    SkinMembers skin = SampleSkinWith("[global]\nlinkCount=3\n[link3]\ntype=2\n");
    const Bytes picture = SamplePicture(4, 4);
    for (const char* state : {"_n", "_d", "_o"}) {
        const std::string name = std::string("config/3") + state + ".png";
        // A name that is none of the three leaves the button with its full set of pictures.
        if (name != missing) skin.emplace_back(name, picture);
    }
    return skin;
}

class SkinpackCheck : public ::testing::Test {
protected:
    SkinpackRun CheckFolder(const SkinMembers& members) {
        // Tests call this in a loop with a single temporary directory. A new folder each time
        // (skin1, skin2 and so on) keeps a picture written for an earlier case from making up for
        // the one a later case lacks.
        const std::string folder = "skin" + std::to_string(++m_folders);
        WriteFolder(dir, folder, members);
        return RunSkinpack({"check", dir.Path() + "/" + folder});
    }

    TempDir dir;

private:
    // GoogleTest builds a new fixture object for each test, so the numbering restarts together
    // with a new directory.
    int m_folders = 0;
};

TEST_F(SkinpackCheck, SampleSkinIsClean) {
    // The other tests alter this sample and expect only the findings of their own change, so a
    // fault in the sample itself would add lines to their output.
    const SkinpackRun run = CheckFolder(SampleSkin());
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "");
}

// Texts exactly as long as their fields hold, and rectangles touching the sheet's
// edges, are still clean.
TEST_F(SkinpackCheck, LimitsThemselvesAreClean) {
    // A field of n bytes keeps n - 1: title has 128 and gets 127 here, and the url is the 7 bytes
    // of its scheme plus 248, together 255. The table in the next test makes each of these texts
    // one byte longer and expects a report.
    const SkinpackRun run = CheckFolder(SampleSkinWith(
        "[global]\ntitle=" + Bytes(127, 't') + "\ngameheader=" + Bytes(63, 'h') +
        "\n[link2]\nurl=http://" + Bytes(248, 'u') + "\n[menu1]\ntitle=" + Bytes(31, 'm') +
        "\n[gamebutton1]\ntips=" + Bytes(31, 'p') + "\n[gamePic17]\nx=192\ny=30\n"
        "[gamePic1]\ny=6\n"));  // its three states end at 6 + 3*10 + 2*2 = 40
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out, "");
}

TEST_F(SkinpackCheck, EachFaultIsReportedAlone) {
    // line is only the beginning of the expected report, so the wording after it is left open.
    struct Case { const char* what; SkinMembers skin; std::string line; };
    // The button pictures fail by their last row. With y=7 the states of [gamePic1] end at 7 +
    // 3*10 + 2*2 = 41, one more than the sheet's 40; with interval=20 those of [gamePic18], which
    // start at y=0, end at 3*10 + 2*20 = 70. picCount=17 remains a single fault because the
    // sample's edges and button name no picture above 8.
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
         At(2) + "[global] title: 128 bytes long; its field of 128 bytes keeps 127"},
        {"gameheader cut", SampleSkinWith("[global]\ngameheader=" + Bytes(64, 'h') + "\n"),
         At(2) + "[global] gameheader: 64 bytes long"},
        {"platform key cut", SampleSkinWith("[global]\nsign=" + Bytes(300, 's') + "\n"),
         At(2) + "[global] sign: 300 bytes long; its field of 255 bytes keeps 254"},
        {"link url cut", SampleSkinWith("[link2]\nurl=http://" + Bytes(249, 'u') + "\n"), At(2) + "[link2] url: 256 bytes long"},
        {"menu title cut", SampleSkinWith("[menu1]\ntitle=" + Bytes(32, 'm') + "\n"), At(2) + "[menu1] title: 32 bytes"},
        {"button title cut", SampleSkinWith("[gamebutton1]\ntitle=" + Bytes(40, 'b') + "\n"),
         At(2) + "[gamebutton1] title: 40 bytes"},
        {"button url cut", SampleSkinWith("[gamebutton1]\nurl=http://" + Bytes(249, 'b') + "\n"),
         At(2) + "[gamebutton1] url: 256 bytes"},
        {"button tips cut", SampleSkinWith("[gamebutton1]\ntips=" + Bytes(32, 'b') + "\n"),
         At(2) + "[gamebutton1] tips: 32 bytes"},
        {"linkCount below 1", SampleSkinWith("[global]\nlinkCount=0\n"), "linkCount is below 1"},
        {"a count no skin comes near", SampleSkinWith("[global]\ngameButtonCount=99999999\n"),
         "gameButtonCount is 99999999, more than 10000"},
    };
    for (const Case& c : cases) {
        const SkinpackRun run = CheckFolder(c.skin);
        EXPECT_EQ(run.exitCode, 1) << c.what;
        const std::vector<std::string> lines = Lines(run.out);
        // ASSERT, because lines[0] below does not exist when nothing was printed. It ends the
        // whole test, so the cases after a wrong count do not run.
        ASSERT_EQ(lines.size(), 1u) << c.what << ":\n" << run.out;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test: 0 if the line begins with c.line, npos if not.
        EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << c.what << ": " << lines[0];
    }
}

Bytes ReplacedOnce(Bytes text, const Bytes& from, const Bytes& to) {
    // from has to occur in text. Otherwise find gives npos and replace throws std::out_of_range,
    // so a sample that has lost the expected piece cannot slip through unaltered. Later
    // occurrences stay as they are.
    return text.replace(text.find(from), from.size(), to);
}

SkinMembers WithConfig(const Bytes& config) { return Replacing(SampleSkin(), "config/cg.txt", config); }

// "演示" saved as UTF-8 reads in GBK as "婕旂ず".
const Bytes kUtf8Config = ReplacedOnce(SampleConfig(), kSampleTitleGbk, kSampleTitleUtf8);
const std::string kUtf8Title =
    "config/cg.txt:4: [global] title: the text is UTF-8, but the client reads GBK: it shows '婕旂ず'; save the file in GBK";

Bytes Repeated(const Bytes& text, int times) {
    Bytes out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

SkinMembers WithMember(SkinMembers members, const std::string& name) {
    // Does not look for a member of the same name. The letter case test takes config/logo.png out
    // first and then adds config/Logo.png.
    members.emplace_back(name, SamplePicture(5, 3));
    return members;
}

Bytes Utf16Le(const Bytes& ascii) {
    Bytes out = "\xFF\xFE";
    // The pair is built from an initialiser list because a C string would end at the zero and
    // append only c. 'g' becomes 67 00.
    for (const char c : ascii) out += Bytes{c, '\0'};
    return out;
}

// What the client reads silently otherwise than meant: each finding names file,
// line, section and key, and fails the check. Findings come in line order, before
// the picture and length faults.
TEST_F(SkinpackCheck, ConfigurationFindingsNameTheirLine) {
    // Both the order and the number of lines are compared. Numbers written out, such as 23 for
    // [link2], follow the sample's layout just as the title's does.
    struct Case { const char* what; SkinMembers skin; std::vector<std::string> lines; };
    // In the closeMsg case 0x81 opens a two-byte GBK character that 0x20 cannot complete. In the
    // cut cases the title has 4 bytes, so 8 copies have 32 and 31 are kept: 7 copies take 28, 演
    // takes 2, and half of 示 is left, shown as U+FFFD. With an 'a' in front the 31 bytes are 1 +
    // 15*2, and the cut falls between characters.
    const Case cases[] = {
        {"saved as UTF-8", WithConfig(kUtf8Config), {kUtf8Title}},
        {"saved as UTF-8 with a byte-order mark", WithConfig("\xEF\xBB\xBF" + kUtf8Config), {kUtf8Title}},
        {"saved as UTF-16: named once, not as linkCount", WithConfig(Utf16Le(SampleConfig())),
         {"config/cg.txt:1: the file is UTF-16 text; the client reads it as GBK and finds no key at all "
          "(so linkCount reads as 0): save it in GBK"}},
        {"bytes that are not GBK", SampleSkinWith("[global]\ncloseMsg=Bye \x81\x20\n"),
         {At(2) + "[global] closeMsg: not valid GBK: the client shows 'Bye \xEF\xBF\xBD'; save the file in GBK"}},
        {"line without '='", SampleSkinWith("[global]\ntitle " + kSampleTitleGbk + "\n"),
         {At(2) + "[global]: 'title 演示' has no '=': the client ignores the line"}},
        {"line without a key", SampleSkinWith("[global]\n= 5\n"),
         {At(2) + "[global]: '= 5' has no key before '=': the client ignores it"}},
        {"a word for a number", SampleSkinWith("[link2]\nx = abc\n"),
         {At(2) + "[link2] x: 'abc' is not a decimal number: the client reads 0"}},
        {"an empty number", SampleSkinWith("[gamePic3]\ncount =\n"),
         {At(2) + "[gamePic3] count: '' is not a decimal number: the client reads 0"}},
        {"a colour written as HTML", SampleSkinWith("[global]\ntitleColor = #FF0000\n"),
         {At(2) + "[global] titleColor: '#FF0000' is not a decimal number: the client reads 0; colours are decimal "
                  "numbers of 0x00BBGGRR (255 is red, 65535 yellow, 16777215 white)"}},
        {"a hexadecimal number", SampleSkinWith("[gamebutton1]\ncolor=0x1C\n"),
         {At(2) + "[gamebutton1] color: '0x1C' is not a decimal number: the client reads 0; colours are decimal "
                  "numbers of 0x00BBGGRR (255 is red, 65535 yellow, 16777215 white)"}},
        {"a misspelt key", SampleSkinWith("[global]\ntitelColor = 255\n"),
         {At(2) + "[global] titelColor: unknown key: the client does not read it (did you mean titleColor?)"}},
        {"a key before any section", WithConfig("tilte=x\n" + SampleConfig()),
         {"config/cg.txt:1: [] tilte: before any section: the client does not read it"}},
        {"a misspelt section", SampleSkinWith("[lnik1]\ntype=4\n"),
         {At(1) + "[lnik1]: the client reads no section of this name"}},
        // Without the fix the keys of [link2] would land in [link1]: the client keeps
        // them where they were, and so its link 1 turns into a button with pictures.
        {"an unclosed section", WithConfig(ReplacedOnce(SampleConfig(), "[link2]", "[link2")),
         {"config/cg.txt:23: [link1]: '[link2' has no closing ']': the client ignores the line, and the keys after "
          "it stay in [link1]",
          "missing picture: config/1_n.png", "missing picture: config/1_d.png", "missing picture: config/1_o.png"}},
        {"an empty gameheader", SampleSkinWith("[global]\ngameheader =\n"),
         {At(2) + "[global] gameheader: empty: every address contains it, so the launcher hands its first page "
                  "over to the game window at once"}},
        {"no gameheader at all", WithConfig(ReplacedOnce(SampleConfig(), "gameheader=/game/enter\n", "")),
         {"config/cg.txt: [global] gameheader: empty: every address contains it, so the launcher hands its first "
          "page over to the game window at once"}},
        {"an update key that is no key", SampleSkinWith("[global]\nupdatePublicKey = not-a-key\n"),
         {At(2) + "[global] updatePublicKey: not an Ed25519 or RSA (2048 bits or more) public key as base64 or "
                  "PEM: every update would be refused"}},
        {"an RSA key too short to trust",
         SampleSkinWith("[global]\nupdatePublicKey = MFwwDQYJKoZIhvcNAQEBBQADSwAwSAJBAL2Sx0xC7hFN5w0QyTyvP0eE9q2ZNd6o"
                        "aOgm7BQYKgZxwSwlbyTtbGe9GLpS9Y3nFRr6KgiNeX5n9JJo71TaAcMCAwEAAQ==\n"),
         {At(2) + "[global] updatePublicKey: not an Ed25519"}},
        {"a link button's address without a scheme", SampleSkinWith("[link2]\nurl=www.example.com\n"),
         {At(2) + "[link2] url: 'www.example.com' is not an http:// or https:// address"}},
        {"the HTML area without an address", WithConfig(ReplacedOnce(SampleConfig(), "url=http://127.0.0.1/login\n", "")),
         {"config/cg.txt: [link1] url: missing: the client opens '_blank'"}},
        {"a service address without a scheme", SampleSkinWith("[global]\nurlplatform=127.0.0.1/api\n"),
         {At(2) + "[global] urlplatform: '127.0.0.1/api' is not an http:// or https:// address"}},
        {"a toolbar button's address of another scheme", SampleSkinWith("[gamebutton1]\nurl=ftp://127.0.0.1/\n"),
         {At(2) + "[gamebutton1] url: 'ftp://127.0.0.1/' is not an http:// or https:// address"}},
        {"a cut that splits a character", SampleSkinWith("[menu1]\ntitle=" + Repeated(kSampleTitleGbk, 8) + "\n"),
         {At(2) + "[menu1] title: 32 bytes long; its field of 32 bytes keeps 31: the client cuts it, in the middle of a "
          "character: it shows '" + Repeated(kSampleTitleUtf8, 7) + "演\xEF\xBF\xBD'"}},
        {"a cut between characters", SampleSkinWith("[menu1]\ntitle=a" + Repeated(kSampleTitleGbk, 8) + "\n"),
         {At(2) + "[menu1] title: 33 bytes long; its field of 32 bytes keeps 31: the client cuts it\n"}},
        {"a picture only in another letter case", WithMember(Without(SampleSkin(), "config/logo.png"), "config/Logo.png"),
         {"missing picture: config/logo.png is named by the configuration but not in the package "
          "(config/Logo.png is there: the letter case must match)"}},
    };
    for (const Case& c : cases) {
        const SkinpackRun run = CheckFolder(c.skin);
        EXPECT_EQ(run.exitCode, 1) << c.what;
        const std::vector<std::string> lines = Lines(run.out);
        EXPECT_EQ(lines.size(), c.lines.size()) << c.what << ":\n" << run.out;
        // The count check above does not stop the test, so the index has to stay inside both
        // vectors when they differ in size. The lines that do pair up are still compared.
        for (std::size_t i = 0; i < std::min(lines.size(), c.lines.size()); ++i) {
            // Lines took the newline off; putting it back lets an expectation that ends in one
            // match the whole line. The cut between characters uses this to show that no remark
            // about a split character follows. Without the newline only the beginning is compared.
            EXPECT_EQ((lines[i] + "\n").rfind(c.lines[i], 0), 0u) << c.what << ": " << lines[i];
        }
    }
}

// The demo key's private half is in the repository: a skin that trusts it is
// told so, however the key is written, without failing the check.
TEST_F(SkinpackCheck, WarnsAboutTheDemoUpdateKey) {
    const std::string body = "MCowBQYDK2VwAyEALwDOK4DE4wod/9ljt6RNh3x9tZqojBfM+epmjRLP2Y4=";
    struct Case { const char* what; std::string key; bool warned; };
    // A configuration value is a single line, so the PEM text carries its line breaks as a
    // backslash followed by n; real newlines would end the value early. An empty key passes
    // without a finding, unlike the unusable keys of the test above.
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
        // Compares in both directions: a lost warning fails the first two cases, an unwanted one
        // the last two.
        EXPECT_EQ(run.err.find("demo platform's test key") != std::string::npos, c.warned) << c.what << ": " << run.err;
    }
}

// A webEngine the client does not know falls back to the IE control: the author
// hears of it, with the line, without failing the check.
TEST_F(SkinpackCheck, WarnsAboutAnUnknownWebEngine) {
    struct Case { const char* value; bool warned; };
    // Letter case does not matter, as IE and Edge show, and an empty value is warned about like an
    // unknown one. The last case is unknown because the value runs to the end of the line: text
    // after a semicolon is not dropped as a comment.
    const Case cases[] = {{"edge", false}, {"IE", false}, {"Edge", false}, {"chrome", true}, {"", true},
                          {"edge ; new engine", true}};
    for (const Case& c : cases) {
        const SkinpackRun run = CheckFolder(SampleSkinWith(std::string("[global]\nwebEngine=") + c.value + "\n"));
        EXPECT_EQ(run.exitCode, 0) << c.value << ": " << run.out;
        EXPECT_EQ(run.out, "") << c.value;
        const std::size_t at = run.err.find("[global] webEngine: '");
        EXPECT_EQ(at != std::string::npos, c.warned) << c.value << ": " << run.err;
        // The texts checked below are part of the warning, so a value that draws none is done
        // here.
        if (at == std::string::npos) continue;
        EXPECT_NE(run.err.find("warning: config/cg.txt:"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("the Windows client uses the IE control"), std::string::npos) << run.err;
    }
}

// The client reads one line of a key set twice: each such key is named once,
// with its lines and the value read, without failing the check. Names compare
// without letter case, as the client's do (the sample's own [global] and [menu1]
// titles do not clash).
TEST_F(SkinpackCheck, NamesEachKeySetMoreThanOnce) {
    // Among the appended lines closeMsg is on 2 and 3, and x on 5 and 7. The sample's own x makes
    // three settings, since a repeated [link2] header continues the section and does not start
    // another.
    const SkinpackRun run = CheckFolder(SampleSkinWith("[global]\ncloseMsg=Bye\nCLOSEMSG=Quit?\n"
                                                       "[link2]\nx=7\n[link2]\nx=9\n"));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    std::vector<std::string> duplicates;
    for (const std::string& line : Lines(run.err)) {
        // Other warnings on stderr are left out so that they cannot disturb the comparison.
        if (line.find(" times (lines ") != std::string::npos) duplicates.push_back(line);
    }
    const Bytes config = SampleConfig();
    // Turns a byte offset into a line number counted from 1: the newlines before it, plus one.
    const auto line = [&config](std::size_t offset) {
        return std::to_string(std::count(config.begin(), config.begin() + static_cast<std::ptrdiff_t>(offset), '\n') + 1);
    };
    // Starting at the [link2] header passes over the x of [link1], and the leading newline rules
    // out an x= inside a longer key or a value. The + 1 steps from that newline onto the x;
    // without it the result would be the line before.
    const std::string sampleX = line(config.find("\nx=", config.find("[link2]")) + 1);
    // The end of the sample is already the first appended line, hence the - 1 before n is added.
    // The result is the number that At(n) puts into its text.
    const auto appended = [&line, &config](int n) { return std::to_string(std::stoi(line(config.size())) - 1 + n); };
    // x comes first because its first setting stands in the sample, above the appended closeMsg.
    EXPECT_EQ(duplicates, (std::vector<std::string>{
                              "warning: config/cg.txt:" + sampleX + ": [link2] x: set 3 times (lines " + sampleX +
                                  ", " + appended(5) + ", " + appended(7) + "): the client reads '9' from line " +
                                  appended(7),
                              "warning: config/cg.txt:" + appended(2) + ": [global] closeMsg: set 2 times (lines " +
                                  appended(2) + ", " + appended(3) + "): the client reads 'Quit?' from line " +
                                  appended(3),
                          }))
        << run.err;
}

TEST_F(SkinpackCheck, SeveralFaultsAreAllListed) {
    // picCount=3 is itself too low, which gives one line, and it leaves five edge images without a
    // picture; with the logo that is 1 + 5 + 1 = 7. The button's image 1 still exists and adds
    // none.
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
    // Comparing the whole output, not a prefix, also shows that the logo is the only finding.
    EXPECT_EQ(run.out, "missing picture: config/logo.png is named by the configuration but not in the package\n");
}

TEST_F(SkinpackCheck, UnreadablePackageGivesTheClientsMessage) {
    struct Case { const char* what; Bytes file; const char* message; };
    // The cases fail at successive stages: nothing behind the executable, a tail that is no
    // archive, and an archive without config/cg.txt. Exit code 1 is shared with ordinary faults,
    // so the empty stdout is what tells the two apart.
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
