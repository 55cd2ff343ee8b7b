/*
 * Tests how the names for a game's identity are made and how one is picked for its autostart
 * entry. IdentityNames gives an ordered list without duplicates: the fixed name, then the cleaned
 * title or else the program's name, with numbered variants further down. FindOwnAutostart and
 * ChooseAutostartName get such a list together with a fake system's entries, so the order of the
 * list settles which free name is taken.
 */
#include "skin/GameIdentity.h"

#include <gtest/gtest.h>

#include "fake/FakePlatform.h"

namespace {

const std::string kProgram = "C:\\Games\\Demo\\Launcher.exe";

TEST(GameIdentity, NamesStartWithTheFixedOneThenTheTitle) {
    struct Case { const char* what; std::string title; std::vector<std::string> first; };
    // GBK bytes lie above 0x7F and are negative where char is signed, so a plain comparison with
    // the blank would drop them as control characters.
    const Case cases[] = {
        {"plain title", "Demo", {"Fixed", "Demo", "Demo 2"}},
        {"reserved characters go", "De<m>o: \"a/b\\c|d?*", {"Fixed", "Demo abcd"}},
        {"blanks and trailing dots go", "  Demo. . ", {"Fixed", "Demo"}},
        {"control characters go", "De\tmo\x7F", {"Fixed", "Demo"}},
        {"no title: the executable's name", "", {"Fixed", "Launcher", "Launcher 2"}},
        {"nothing left of the title", " ?*. ", {"Fixed", "Launcher"}},
        {"title equal to the fixed name", "Fixed", {"Fixed", "Fixed 2"}},
        {"GBK bytes stay", "\xD1\xDD\xCA\xBE", {"Fixed", "\xD1\xDD\xCA\xBE"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> names = IdentityNames("Fixed", c.title, kProgram);
        ASSERT_GE(names.size(), c.first.size()) << c.what;
        // Only the start is compared, as more numbered names may follow; the assertion above keeps
        // the range inside the list.
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + c.first.size()), c.first) << c.what;
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << c.what;
    }
    // With neither title nor program, the list is the fixed name alone, without numbered variants.
    EXPECT_EQ(IdentityNames("Fixed", "", ""), std::vector<std::string>{"Fixed"});
}

// Entries by name: (name, command line); the fake reads a quoted path as the
// program an entry starts, anything else as unreadable.
TEST(GameIdentity, TheAutostartEntryIsOursOrTheFirstFree) {
    const std::string ours = "\"" + kProgram + "\"";
    const std::string other = "\"C:\\Games\\Other\\Launcher.exe\"";
    struct Case { const char* what; std::map<std::string, std::string> entries; const char* own; const char* chosen; };
    const Case cases[] = {
        {"none yet", {}, "", "Fixed"},
        {"ours under the fixed name", {{"Fixed", ours}}, "Fixed", "Fixed"},
        {"fixed name is another's", {{"Fixed", other}}, "", "Demo"},
        {"ours under the title", {{"Fixed", other}, {"Demo", ours}}, "Demo", "Demo"},
        {"ours further down", {{"Fixed", other}, {"Demo 2", ours}}, "Demo 2", "Demo 2"},
        {"unreadable counts as another's", {{"Fixed", "garbage"}}, "", "Demo"},
        {"letter case differs: another's", {{"Fixed", "\"c:\\games\\demo\\launcher.exe\""}}, "", "Demo"},
    };
    for (const Case& c : cases) {
        fake::FakeSystem system;
        system.autostart = c.entries;
        const std::vector<std::string> names = IdentityNames("Fixed", "Demo", kProgram);
        EXPECT_EQ(FindOwnAutostart(system, names, kProgram), c.own) << c.what;
        // An entry of ours wins over an earlier free name: with ours under "Demo 2" and "Demo"
        // free, "Demo 2" is kept.
        EXPECT_EQ(ChooseAutostartName(system, names, kProgram), c.chosen) << c.what;
    }
    fake::FakeSystem full;
    // Another program holds every candidate, so the empty string says that no name is left.
    for (const std::string& name : IdentityNames("Fixed", "Demo", kProgram)) full.autostart[name] = other;
    EXPECT_EQ(ChooseAutostartName(full, IdentityNames("Fixed", "Demo", kProgram), kProgram), "");
}

}  // namespace
