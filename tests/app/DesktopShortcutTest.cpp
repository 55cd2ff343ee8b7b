#include "app/DesktopShortcut.h"

#include <gtest/gtest.h>

#include "fake/FakePlatform.h"

namespace {

const std::string kDesktop = "C:\\Users\\player\\Desktop";
const std::string kProgram = "C:\\Games\\Demo\\Launcher.exe";
const std::string kOurShortcut = kDesktop + "\\QuillonVelmora.lnk";

void AddShortcut(fake::FakePlatform& fake, const std::string& name, const std::string& target, bool broken = false) {
    const std::string path = kDesktop + "\\" + name;
    fake.files.Put(path, "link");
    fake.system.shortcuts[path] = target;
    if (broken) fake.system.brokenShortcuts.insert(path);
}

class DesktopShortcutTest : public ::testing::Test {
protected:
    void AddShortcut(const std::string& name, const std::string& target) { ::AddShortcut(fake, name, target); }
    fake::FakePlatform fake;
};

TEST(DesktopShortcut, WritesOneWhenNoneOnTheDesktopPointsAtTheProgram) {
    struct Case { const char* what; std::vector<std::tuple<std::string, std::string, bool>> shortcuts; bool written; };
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
        EnsureDesktopShortcut(fake.system, fake.files, kProgram);
        EXPECT_EQ(fake.system.createdShortcuts.size(), c.written ? 1u : 0u) << c.what;
        if (c.written && !fake.system.createdShortcuts.empty()) {
            EXPECT_EQ(fake.system.createdShortcuts[0], std::make_pair(kProgram, kOurShortcut)) << c.what;
        }
    }
}

TEST_F(DesktopShortcutTest, GivesUpAfter1001Shortcuts) {
    for (int i = 0; i < 1001; ++i) AddShortcut("other" + std::to_string(i) + ".lnk", "C:\\elsewhere.exe");
    AddShortcut("zz.lnk", kProgram);
    EXPECT_FALSE(FindDesktopShortcut(fake.system, fake.files, kProgram, kDesktop));
    EXPECT_EQ(fake.system.resolveCalls, 1001);

    fake.files.Delete(kDesktop + "\\other0.lnk");
    EXPECT_TRUE(FindDesktopShortcut(fake.system, fake.files, kProgram, kDesktop));
}

TEST_F(DesktopShortcutTest, NothingHappensWhenTheDesktopIsTheCurrentDirectory) {
    fake.files.currentDirectory = kDesktop;
    EnsureDesktopShortcut(fake.system, fake.files, kProgram);
    EXPECT_EQ(fake.system.resolveCalls, 0);
    EXPECT_TRUE(fake.system.createdShortcuts.empty());
}

TEST_F(DesktopShortcutTest, MissingArgumentsFindNothing) {
    AddShortcut("Game.lnk", kProgram);
    EXPECT_FALSE(FindDesktopShortcut(fake.system, fake.files, "", kDesktop));
    EXPECT_FALSE(FindDesktopShortcut(fake.system, fake.files, kProgram, ""));
}

}  // namespace
