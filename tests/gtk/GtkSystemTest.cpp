#include "platform/gtk/GtkSystem.h"

#include "platform/gtk/GtkChildEnvironment.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "support/TestFiles.h"

namespace {

using platform::gtk::GtkChildEnvironment;
using platform::gtk::GtkSystem;

// Waits (bounded) for a file that another process writes.
std::string WaitForFile(const std::string& path) {
    // 1000 rounds of 10 ms give the other process about ten seconds.
    for (int i = 0; i < 1000; ++i) {
        if (std::filesystem::exists(path)) {
            std::string text = ReadFileBytes(path);
            // A file can exist while it is still empty or half written, so only a final newline
            // marks it as complete. Whatever writes the file must therefore end its output with
            // one.
            if (!text.empty() && text.back() == '\n') return text;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "(never written)";
}

class GtkSystemTest : public ::testing::Test {
protected:
    // Declared before system because members are built in this order, and system's initializer
    // asks folder for a path.
    TempDir folder;
    GtkSystem system{folder.File("autostart")};
};

TEST_F(GtkSystemTest, ShortcutRoundTripKeepsTheTargetExactly) {
    EXPECT_EQ(system.ShortcutExtension(), ".desktop");
    // The targets differ in what an Exec line has to protect: a space needs quotes, the quote,
    // backslash, dollar and backtick need escapes, a percent sign has to be doubled, and the last
    // path has bytes beyond ASCII.
    const std::string targets[] = {
        "/opt/game/Launcher",
        "/home/player/My Games/Launcher",
        "/tmp/quote\"d/back\\slash/$HOME/`id`/100%/Launcher",
        "/tmp/\xE6\xB8\xB8\xE6\x88\x8F/Launcher",
    };
    const std::string shortcut = folder.File("QuillonVelmora.desktop");
    // Every pass writes to the same path, so CreateShortcut also has to replace an existing file
    // completely.
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(system.CreateShortcut(target, shortcut, "", ""));
        std::string resolved;
        ASSERT_TRUE(system.ResolveShortcut(shortcut, resolved));
        EXPECT_EQ(resolved, target);
    }
    struct stat info {};
    ASSERT_EQ(stat(shortcut.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    const std::string text = ReadFileBytes(shortcut);
    // rfind from position 0 can match only at the very start, so this is a prefix test: nothing
    // may precede the group header.
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos) << text;
    // With an empty title the name comes from the shortcut's file name without its extension. The
    // newlines on both sides make the search match a whole line only.
    EXPECT_NE(text.find("\nName=QuillonVelmora\n"), std::string::npos) << text;
    // An empty icon argument leaves the key out instead of writing it without a value.
    EXPECT_EQ(text.find("Icon="), std::string::npos) << text;

    ASSERT_TRUE(system.CreateShortcut("/opt/game/Launcher", shortcut, "/opt/game/icon.png", ""));
    EXPECT_NE(ReadFileBytes(shortcut).find("\nIcon=/opt/game/icon.png\n"), std::string::npos);
    // The folder "missing" does not exist, and CreateShortcut has to report that rather than
    // create it.
    EXPECT_FALSE(system.CreateShortcut("/opt/game/Launcher", folder.File("missing/x.desktop"), "", ""));
}

TEST_F(GtkSystemTest, ShortcutShowsTheGameTitleAndNamesTheWindowClass) {
    const std::string shortcut = folder.File("QuillonVelmora.desktop");
    ASSERT_TRUE(system.CreateShortcut("/opt/my game/mygame", shortcut, "", "\xE6\xBC\x94\xE7\xA4\xBA Demo"));
    const std::string text = ReadFileBytes(shortcut);
    EXPECT_NE(text.find("\nName=\xE6\xBC\x94\xE7\xA4\xBA Demo\n"), std::string::npos) << text;
    // The class is the last part of the target path, so /opt/my game/mygame gives mygame, whatever
    // the title says.
    EXPECT_NE(text.find("\nStartupWMClass=mygame\n"), std::string::npos) << text;
}

TEST_F(GtkSystemTest, ShortcutPicturesLiveInTheirFolderMadeOnDemand) {
    GtkSystem withIcons{folder.File("autostart"), folder.File("settings/sub")};
    EXPECT_EQ(withIcons.ShortcutIconPath("Demo game"), folder.File("settings/sub/Demo game.png"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("settings/sub")));
    // These names would give no file name, climb out of the folder or reach into another one. The
    // answer is an empty path, not an altered name.
    for (const std::string name : {"", "..", "a/b"}) EXPECT_EQ(withIcons.ShortcutIconPath(name), "") << name;
    // The fixture's system was built without a picture folder, so there is no path to give even
    // for a good name.
    EXPECT_EQ(system.ShortcutIconPath("Demo game"), "");
}

TEST_F(GtkSystemTest, AutostartTargetTellsAbsentFromUnreadable) {
    std::string target = "unchanged";
    EXPECT_FALSE(system.AutostartTarget("Missing", target));
    ASSERT_TRUE(system.SetAutostart("Game", "\"/opt/my game/Launcher\""));
    ASSERT_TRUE(system.AutostartTarget("Game", target));
    EXPECT_EQ(target, "/opt/my game/Launcher");
    folder.Write("autostart/Broken.desktop", "not an entry");
    // An entry that exists but cannot be parsed still counts as present: the call succeeds and
    // empties target, which held the previous path. Only a missing entry or a refused name returns
    // false.
    ASSERT_TRUE(system.AutostartTarget("Broken", target));
    EXPECT_EQ(target, "");
    // This path leads back to the Game entry written above, so the failure shows that the name
    // itself is refused, not that the file is absent.
    EXPECT_FALSE(system.AutostartTarget("../autostart/Game", target));
}

TEST_F(GtkSystemTest, ResolvesTheFirstWordOfExec) {
    struct Case {
        const char* entry;
        const char* target;  // null: not resolvable
    };
    // In the backslash case the literal puts four backslashes in the file. Reading the key file
    // halves them to two, and undoing the quotes halves them again to one, giving /opt/a\b.
    const Case cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=/usr/bin/game --fullscreen %U\n", "/usr/bin/game"},
        {"[Desktop Entry]\nExec=\"/opt/my game/run\" %f\n", "/opt/my game/run"},
        {"[Desktop Entry]\nExec=  /usr/bin/padded\n", "/usr/bin/padded"},
        {"[Desktop Entry]\nExec=\"/opt/a\\\\\\\\b\"\n", "/opt/a\\b"},
        {"[Desktop Entry]\nExec=/opt/100%%\n", "/opt/100%"},
        {"[Desktop Entry]\nExec=\n", nullptr},
        {"[Desktop Entry]\nExec=\"/opt/unterminated\n", nullptr},
        {"[Desktop Entry]\nName=No command\n", nullptr},
        {"[Other Group]\nExec=/usr/bin/elsewhere\n", nullptr},
        {"not a desktop entry at all", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const std::string path = folder.Write("entry.desktop", c.entry);
        std::string target = "unchanged";
        EXPECT_EQ(system.ResolveShortcut(path, target), c.target != nullptr);
        // After a failure nothing is asserted about target, so callers cannot count on its content
        // then.
        if (c.target) {
            EXPECT_EQ(target, c.target);
        }
    }
    std::string target;
    EXPECT_FALSE(system.ResolveShortcut(folder.File("missing.desktop"), target));
}

TEST_F(GtkSystemTest, AutostartEntryIsWrittenAndRemoved) {
    const std::string entry = folder.File("autostart/VEZIZ_MediaServer_Console.desktop");
    ASSERT_TRUE(system.SetAutostart("VEZIZ_MediaServer_Console", "\"/opt/my game/Launcher\""));
    std::string target;
    ASSERT_TRUE(system.ResolveShortcut(entry, target));
    EXPECT_EQ(target, "/opt/my game/Launcher");
    const std::string text = ReadFileBytes(entry);
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nName=VEZIZ_MediaServer_Console\n"), std::string::npos) << text;

    // Setting the same name again replaces the entry. This command has no quotes, so its first
    // word ends at the space and -silent is not part of the target.
    ASSERT_TRUE(system.SetAutostart("VEZIZ_MediaServer_Console", "/opt/game/Launcher -silent"));
    ASSERT_TRUE(system.ResolveShortcut(entry, target));
    EXPECT_EQ(target, "/opt/game/Launcher");

    EXPECT_TRUE(system.RemoveAutostart("VEZIZ_MediaServer_Console"));
    EXPECT_FALSE(std::filesystem::exists(entry));
    // Removing an entry that is already gone counts as success.
    EXPECT_TRUE(system.RemoveAutostart("VEZIZ_MediaServer_Console"));

    for (const std::string name : {"", ".", "..", "../escape", "a/b"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(system.SetAutostart(name, "/bin/true"));
        EXPECT_FALSE(system.RemoveAutostart(name));
    }
    // From the autostart folder, "../escape" would land here, one level up.
    EXPECT_FALSE(std::filesystem::exists(folder.File("escape.desktop")));
}

// The program a desktop would start from the entry's Exec line, read as GIO
// reads it: field codes expanded (%% is %), then shell-style word splitting.
std::vector<std::string> ExecWords(const std::string& entryPath) {
    GKeyFile* file = g_key_file_new();
    std::vector<std::string> words;
    if (g_key_file_load_from_file(file, entryPath.c_str(), G_KEY_FILE_NONE, nullptr)) {
        // GLib has already undone the key file's own escapes in this string, which leaves the
        // percent signs and then the quoting.
        gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
        std::string expanded;
        for (const char* p = exec ? exec : ""; *p; ++p) {
            // For a pair, p steps over the first sign and the second is appended. Anything else is
            // copied as it is.
            if (p[0] == '%' && p[1] == '%') ++p;
            expanded += *p;
        }
        gchar** argv = nullptr;
        // Empty text or an unclosed quote makes this fail without setting argv, and the result
        // stays empty, as it does for a file that cannot be loaded.
        if (g_shell_parse_argv(expanded.c_str(), nullptr, &argv, nullptr)) {
            for (gchar** a = argv; *a; ++a) words.emplace_back(*a);
            g_strfreev(argv);
        }
        g_free(exec);
    }
    g_key_file_free(file);
    return words;
}

TEST_F(GtkSystemTest, AutostartStartsTheProgramWhateverItsPathHolds) {
    const std::string entry = folder.File("autostart/VEZIZ_MediaServer_Console.desktop");
    for (const std::string path : {"/opt/a\"b/Launcher", "/opt/back\\slash/Launcher", "/opt/$HOME/Launcher",
                                   "/opt/`id`/Launcher", "/opt/my game/Launcher", "/opt/100%/%f/Launcher",
                                   "/opt/\"all\" \\ $x `y` 5%/Launcher\""}) {
        SCOPED_TRACE(path);
        // The path goes between plain quotes with nothing escaped inside, so SetAutostart has to
        // take everything up to the last quote literally. The last path even ends in a quote of
        // its own.
        ASSERT_TRUE(system.SetAutostart("VEZIZ_MediaServer_Console", "\"" + path + "\""));
        // Comparing the whole list also catches a path that was split into several words.
        EXPECT_EQ(ExecWords(entry), std::vector<std::string>{path});
        std::string target;
        ASSERT_TRUE(system.ResolveShortcut(entry, target));
        EXPECT_EQ(target, path);
    }
}

TEST_F(GtkSystemTest, ProcessGetsItsArgumentsUntouchedAndIdlePriority) {
    const std::string argumentFile = folder.File("argument");
    const std::string niceFile = folder.File("nice");
    platform::ProcessSpec spec;
    spec.program = "/bin/sh";
    // The word "sh" after the script becomes $0, so the odd text is $1 and the two files are $2
    // and $3. Each result is written to a .tmp file and then renamed, so WaitForFile never meets
    // half a file under the final name.
    spec.arguments = {"-c", "printf '%s\\n' \"$1\" > \"$2.tmp\" && mv \"$2.tmp\" \"$2\"; "
                            "nice > \"$3.tmp\" && mv \"$3.tmp\" \"$3\"",
                      "sh", "a b; $(touch injected) `x` \"q\"", argumentFile, niceFile};
    spec.hidden = true;
    spec.idlePriority = true;
    ASSERT_TRUE(system.StartProcess(spec));
    EXPECT_EQ(WaitForFile(argumentFile), "a b; $(touch injected) `x` \"q\"\n");
    // Without arguments nice prints the current niceness, and 19 is the lowest priority Linux has.
    EXPECT_EQ(WaitForFile(niceFile), "19\n");
    EXPECT_FALSE(std::filesystem::exists(folder.File("injected")));

    // A program that cannot be run has to show in the return value, so StartProcess must learn of
    // the failure before it returns.
    spec.program = folder.File("no-such-program");
    EXPECT_FALSE(system.StartProcess(spec));
    spec.program = "";
    EXPECT_FALSE(system.StartProcess(spec));
}

// Compositing turned off for this process stays out of the programs it starts
// (the client started again may want it on); the user's own switch passes on.
TEST_F(GtkSystemTest, ProcessDoesNotInheritTheCompositingSwitchTheClientAdded) {
    struct Case { const char* userValue; const char* childSees; };
    const Case cases[] = {{nullptr, "unset"}, {"1", "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userValue ? c.userValue : "(unset)");
        // Each case runs in a child of its own: the switch lives in the process's environment.
        const auto child = [&] {
            if (c.userValue) g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", c.userValue, TRUE);
            else g_unsetenv("WEBKIT_DISABLE_COMPOSITING_MODE");
            GtkChildEnvironment::DisableWebCompositing();
            const bool set = g_strcmp0(g_getenv("WEBKIT_DISABLE_COMPOSITING_MODE"), "1") == 0;
            const std::string seen = folder.File(c.userValue ? "seen-by-user-child" : "seen-child");
            platform::ProcessSpec spec;
            spec.program = "/bin/sh";
            spec.arguments = {"-c", "printf '%s\\n' \"${WEBKIT_DISABLE_COMPOSITING_MODE-unset}\" > \"$1.tmp\" && "
                                    "mv \"$1.tmp\" \"$1\"", "sh", seen};
            const bool started = system.StartProcess(spec);
            std::fprintf(stderr, "set=%d started=%d child=%s", set, started, WaitForFile(seen).c_str());
            std::fflush(stderr);
            std::_Exit(0);
        };
        EXPECT_EXIT(child(),
            ::testing::ExitedWithCode(0), std::string("set=1 started=1 child=") + c.childSees + "\n");
    }
}

TEST_F(GtkSystemTest, ThreadRunsTheWork) {
    std::promise<std::thread::id> ran;
    auto done = ran.get_future();
    ASSERT_TRUE(system.StartThread([&ran] { ran.set_value(std::this_thread::get_id()); }));
    // The wait is bounded so that work which never runs fails the test instead of hanging it.
    ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_NE(done.get(), std::this_thread::get_id());
}

TEST_F(GtkSystemTest, ExitEndsTheProcessAfterFlushingOutput) {
    // The block runs in a child process, so the test program survives the exit. Full buffering
    // holds the words back in memory, and they reach the parent only if ExitProcess flushes the
    // streams.
    EXPECT_EXIT(
        {
            static char buffer[256];
            std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
            std::fprintf(stderr, "buffered words");
            system.ExitProcess(7);
        },
        ::testing::ExitedWithCode(7), "buffered words");
}

TEST_F(GtkSystemTest, ProcessFactsAndReplacementStyle) {
    EXPECT_TRUE(system.StartNetworking());
    EXPECT_EQ(system.ModulePath(), std::filesystem::canonical("/proc/self/exe").string());
    const std::string desktop = system.DesktopFolder();
    // A machine may have no desktop folder, in which case an empty answer is accepted.
    if (!desktop.empty()) {
        EXPECT_TRUE(std::filesystem::is_directory(desktop));
    }
    const std::uint32_t first = system.TickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Unsigned subtraction stays right when the counter wraps: from 4294967290 to 15 is 21 ticks.
    EXPECT_GE(static_cast<std::uint32_t>(system.TickCount() - first), 20u);
    const platform::ReplacementStyle style = system.Replacement();
    EXPECT_EQ(style.script, platform::ReplacementStyle::Script::Shell);
    EXPECT_EQ(style.scriptName, "Launcher_update.sh");
    EXPECT_EQ(style.backupName, "Launcher_back_up");
}

}  // namespace
