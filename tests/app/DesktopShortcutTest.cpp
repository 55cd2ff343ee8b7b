/*
 * Tests when a desktop shortcut to the program is written, under which name and with what look.
 * The tests fill a fake platform with files and link targets, call EnsureDesktopShortcut or
 * FindDesktopShortcut, and then check what the fake recorded. Table-driven tests build a new
 * FakePlatform for each case, so shortcuts created in one case cannot count in the next.
 */
#include "app/DesktopShortcut.h"

#include <gtest/gtest.h>

#include "skin/GameIdentity.h"

#include "fake/FakePlatform.h"

namespace {

const std::string kDesktop = "C:\\Users\\player\\Desktop";
const std::string kProgram = "C:\\Games\\Demo\\Launcher.exe";
const std::string kOurShortcut = kDesktop + "\\QuillonVelmora.lnk";
// These constants are initialised from top to bottom, so kDesktop and kProgram must stay above the
// ones built from them.
const std::vector<std::string> kNames = IdentityNames(kShortcutBaseName, "Demo", kProgram);

void Ensure(fake::FakePlatform& fake, const ShortcutLook& look = {}) {
    EnsureDesktopShortcut(fake.system, fake.files, kProgram, kNames, look);
}

// A link takes two entries in the fake, the file and its target. A broken one keeps its target and
// is marked as well, so a case can show that a matching target alone is not enough.
void AddShortcut(fake::FakePlatform& fake, const std::string& name, const std::string& target, bool broken = false) {
    const std::string path = kDesktop + "\\" + name;
    fake.files.Put(path, "link");
    fake.system.shortcuts[path] = target;
    if (broken) fake.system.brokenShortcuts.insert(path);
}

class DesktopShortcutTest : public ::testing::Test {
protected:
    // Hides the free function of the same name inside fixture tests, hence the :: in the call.
    void AddShortcut(const std::string& name, const std::string& target) { ::AddShortcut(fake, name, target); }
    fake::FakePlatform fake;
};

TEST(DesktopShortcut, WritesOneWhenNoneOnTheDesktopPointsAtTheProgram) {
    struct Case { const char* what; std::vector<std::tuple<std::string, std::string, bool>> shortcuts; bool written; };
    // The letter-case row expects a new shortcut because targets are compared exactly.
    const Case cases[] = {
        {"empty desktop", {}, true},
        {"a shortcut of the player's own name", {{"My game.lnk", kProgram, false}}, false},
        {"target differs only in letter case", {{"Game.lnk", "C:\\games\\demo\\launcher.exe", false}}, true},
        {"a broken shortcut is skipped", {{"Broken.lnk", kProgram, true}, {"Other.lnk", kProgram, false}}, false},
        {"only a broken one", {{"Broken.lnk", kProgram, true}}, true},
        {"other file types do not count", {{"Game.url", kProgram, false}}, true},
    };
    for (const Case& c : cases) {
        fake::FakePlatform fake;
        for (const auto& [name, target, broken] : c.shortcuts) ::AddShortcut(fake, name, target, broken);
        Ensure(fake);
        EXPECT_EQ(fake.system.createdShortcuts.size(), c.written ? 1u : 0u) << c.what;
        // EXPECT_EQ does not stop the test, so the size is checked again before element 0 is read.
        if (c.written && !fake.system.createdShortcuts.empty()) {
            EXPECT_EQ(fake.system.createdShortcuts[0], std::make_pair(kProgram, kOurShortcut)) << c.what;
        }
    }
}

// A second game finds the fixed name taken by the first: it takes its title,
// and the first game's shortcut stays as it was.
TEST(DesktopShortcut, NeverOverwritesAnotherProgramsShortcut) {
    struct Case { const char* what; std::vector<std::string> taken; const char* written; };
    // A trailing '!' marks a file to be added as broken; a null written means that no shortcut may
    // be created.
    const Case cases[] = {
        {"fixed name free", {}, "QuillonVelmora.lnk"},
        {"fixed name taken", {"QuillonVelmora.lnk"}, "Demo.lnk"},
        {"title taken too", {"QuillonVelmora.lnk", "Demo.lnk"}, "Demo 2.lnk"},
        {"an unreadable file counts as taken", {"QuillonVelmora.lnk!"}, "Demo.lnk"},
        {"every name taken", kNames, nullptr},
    };
    for (const Case& c : cases) {
        fake::FakePlatform fake;
        // Taken by value because the mark is stripped and the extension added:
        // "QuillonVelmora.lnk!" becomes a broken "QuillonVelmora.lnk", and a bare "Demo 2" becomes
        // "Demo 2.lnk".
        for (std::string name : c.taken) {
            const bool broken = name.back() == '!';
            if (broken) name.pop_back();
            if (name.find('.') == std::string::npos) name += ".lnk";
            ::AddShortcut(fake, name, "C:\\Games\\Other\\Launcher.exe", broken);
        }
        Ensure(fake);
        if (!c.written) {
            EXPECT_TRUE(fake.system.createdShortcuts.empty()) << c.what;
            continue;
        }
        // ASSERT, because the next line reads element 0; a failure here also ends the remaining
        // cases.
        ASSERT_EQ(fake.system.createdShortcuts.size(), 1u) << c.what;
        EXPECT_EQ(fake.system.createdShortcuts[0], std::make_pair(kProgram, kDesktop + "\\" + c.written)) << c.what;
        for (const std::string& name : c.taken) {
            if (name.back() == '!') continue;
            const std::string path = kDesktop + "\\" + name + (name.find('.') == std::string::npos ? ".lnk" : "");
            // Were the entry gone, operator[] would yield an empty string and the comparison would
            // still fail.
            EXPECT_EQ(fake.system.shortcuts[path], "C:\\Games\\Other\\Launcher.exe") << c.what;
        }
    }
}

TEST_F(DesktopShortcutTest, ANewShortcutCarriesTheTitleAndThePictureWhereWanted) {
    const ShortcutLook look{"Demo game", {0x89, 'P', 'N', 'G'}};
    Ensure(fake, look);
    // This test sets no icon folder here, so the look carries the title with an empty picture
    // path.
    EXPECT_EQ(fake.system.shortcutLooks[kOurShortcut], std::make_pair(std::string(), std::string("Demo game")));

    fake::FakePlatform withPictures;
    withPictures.system.iconFolder = "C:\\Settings";
    Ensure(withPictures, look);
    const std::string icon = "C:\\Settings\\QuillonVelmora.png";
    EXPECT_EQ(withPictures.system.shortcutLooks[kOurShortcut].first, icon);
    // The hex escape ends at 'P', which is no hex digit, so this is the same four bytes as in
    // look.
    EXPECT_EQ(withPictures.files.Get(icon), "\x89PNG");

    // A picture that cannot be written leaves the shortcut without one.
    fake::FakePlatform unwritable;
    unwritable.system.iconFolder = "C:\\Settings";
    unwritable.files.uncreatable.insert(icon);
    Ensure(unwritable, look);
    ASSERT_EQ(unwritable.system.createdShortcuts.size(), 1u);
    EXPECT_EQ(unwritable.system.shortcutLooks[kOurShortcut].first, "");
}

TEST_F(DesktopShortcutTest, GivesUpAfter1001Shortcuts) {
    // other0 to other1000 make 1001 links, so the matching zz.lnk is the 1002nd and lies beyond
    // the limit.
    for (int i = 0; i < 1001; ++i) AddShortcut("other" + std::to_string(i) + ".lnk", "C:\\elsewhere.exe");
    AddShortcut("zz.lnk", kProgram);
    EXPECT_FALSE(FindDesktopShortcut(fake.system, fake.files, kProgram, kDesktop));
    EXPECT_EQ(fake.system.resolveCalls, 1001);

    // With one file fewer, zz.lnk is the 1001st and is still reached.
    fake.files.Delete(kDesktop + "\\other0.lnk");
    EXPECT_TRUE(FindDesktopShortcut(fake.system, fake.files, kProgram, kDesktop));
}

TEST_F(DesktopShortcutTest, NothingHappensWhenTheDesktopIsTheCurrentDirectory) {
    fake.files.currentDirectory = kDesktop;
    Ensure(fake);
    // Zero resolve calls show that the desktop was not even searched, not just that nothing was
    // written.
    EXPECT_EQ(fake.system.resolveCalls, 0);
    EXPECT_TRUE(fake.system.createdShortcuts.empty());
}

TEST_F(DesktopShortcutTest, MissingArgumentsFindNothing) {
    // A matching shortcut is present, so only the empty argument can make each look-up fail.
    AddShortcut("Game.lnk", kProgram);
    EXPECT_FALSE(FindDesktopShortcut(fake.system, fake.files, "", kDesktop));
    EXPECT_FALSE(FindDesktopShortcut(fake.system, fake.files, kProgram, ""));
}

}  // namespace
