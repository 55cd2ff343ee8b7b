/*
 * Checks the shell script that swaps a program for its download, first as text and then by running
 * it. The text tests cover the quoting of paths and of the restart argument, the last line for
 * each kind of restart, and the input that is refused. The last test writes two tiny shell
 * programs into a folder with an awkward name, runs the script with /bin/sh and looks at which
 * files are left and which program ran.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>

#include "support/TestFiles.h"
#include "update/ReplacementScript.h"

// POSIX leaves it to the program to declare this. It is passed on so that the shell gets the same
// environment.
extern char** environ;

namespace {

TEST(ReplacementShellScript, QuotesEveryPathSingly) {
    // The quoted form has the opening quote but no closing one, since the file name follows inside
    // the same quotes: '/opt/my game plus /L' gives '/opt/my game/L'.
    struct Case { const char* folder; const char* quoted; };
    // Inside single quotes the shell expands nothing, so only the single quote itself needs work:
    // it's becomes 'it'\''s', which closes the quotes, adds an escaped quote and opens them again.
    const Case cases[] = {
        {"/opt/my game", "'/opt/my game"},
        {"/opt/it's", "'/opt/it'\\''s"},
        {"/opt/$HOME `id` $(id)", "'/opt/$HOME `id` $(id)"},
        {"/opt/back\\slash \"dq\"", "'/opt/back\\slash \"dq\""},
        {"/opt/\xe6\xb8\xb8\xe6\x88\x8f", "'/opt/\xe6\xb8\xb8\xe6\x88\x8f"},
    };
    for (const Case& c : cases) {
        std::string script;
        const std::string folder = c.folder;
        ASSERT_TRUE(BuildReplacementShellScript(folder + "/L", folder + "/9L", "L_back", script)) << c.folder;
        const std::string q = c.quoted;
        EXPECT_EQ(script, "#!/bin/sh\nsleep 1\n"
                          "chmod +x " + q + "/9L'\n"
                          "mv -f " + q + "/L' " + q + "/L_back'\n"
                          "mv -f " + q + "/9L' " + q + "/L'\n"
                          "exec " + q + "/L'\n")
            << c.folder;
    }
}

// After the swap the script starts the program again, with the relaunch's
// argument quoted like the paths, or, when the program ended for good, nothing.
TEST(ReplacementShellScript, RestartsAsTold) {
    struct Case { const char* what; ReplacementRestart restart; const char* last; };
    // An argument that ends in a quote ends in '\''' in the script: the escaped quote, then an
    // empty quoted piece. Without a restart the second mv stays the last line.
    const Case cases[] = {
        {"plain", {true, ""}, "exec '/opt/L'\n"},
        {"with an argument", {true, "http://h/login?a=1 b&c='$(id)'"},
         "exec '/opt/L' 'http://h/login?a=1 b&c='\\''$(id)'\\'''\n"},
        {"not at all", {false, ""}, "mv -f '/opt/9L' '/opt/L'\n"},
    };
    for (const Case& c : cases) {
        std::string script;
        ASSERT_TRUE(BuildReplacementShellScript("/opt/L", "/opt/9L", "L_back", script, c.restart)) << c.what;
        const std::string last = c.last;
        ASSERT_GE(script.size(), last.size()) << c.what;
        EXPECT_EQ(script.substr(script.size() - last.size()), last) << c.what << ":\n" << script;
    }
    std::string script;
    // A line break in the argument is refused like one in a path.
    EXPECT_FALSE(BuildReplacementShellScript("/opt/L", "/opt/9L", "L_back", script, {true, "a\nrm -rf ~"}));
}

TEST(ReplacementShellScript, RefusesWhatItCannotCarry) {
    struct Case { const char* program; const char* download; const char* backup; };
    // Refused are control characters, paths without a folder (a leading dash would also read as an
    // option), empty values, and a backup that is more than a plain file name.
    const Case cases[] = {
        {"/opt/a\nb/L", "/opt/a/9L", "B"}, {"/opt/a/L", "/opt/a/9L\r", "B"}, {"/opt/a\x7f/L", "/opt/9L", "B"},
        {"/opt/a/L", "/opt/a/9\tL", "B"}, {"L", "/opt/a/9L", "B"}, {"/opt/a/L", "-rf", "B"},
        {"", "/opt/a/9L", "B"}, {"/opt/a/L", "", "B"}, {"/opt/a/L", "/opt/a/9L", ""},
        {"/opt/a/L", "/opt/a/9L", "../B"}, {"/opt/a/L", "/opt/a/9L", ".."}, {"/opt/a/L", "/opt/a/9L", "B\nrm"},
    };
    for (const Case& c : cases) {
        std::string script = "untouched";
        EXPECT_FALSE(BuildReplacementShellScript(c.program, c.download, c.backup, script))
            << c.program << " | " << c.download << " | " << c.backup;
        EXPECT_EQ(script, "untouched");
    }
}

// Gives the script's exit status, or -1 when the shell could not be started or did not exit
// normally, for example through a signal.
int RunShell(const std::string& scriptPath) {
    const std::string sh = "/bin/sh";
    std::vector<char*> argv{const_cast<char*>(sh.c_str()), const_cast<char*>(scriptPath.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, sh.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// The script, run for real on a copy of a tiny program in a folder whose name
// carries every character the quoting has to get right.
TEST(ReplacementShellScript, SwapsTheProgramForReal) {
    TempDir dir;
    const std::string folder = dir.Path() + "/it's a $HOME `touch pwned` $(touch pwned) \\ game";
    std::filesystem::create_directories(folder);
    const std::string program = folder + "/Launcher";
    const std::string download = folder + "/4093125Launcher";
    // Each build notes which one ran, in the folder it lives in.
    const auto build = [](const char* name) {
        // $0 is the full path given to exec, so the note lands beside the program, whatever the
        // current directory is.
        return std::string("#!/bin/sh\necho ") + name + " > \"$(dirname \"$0\")/ran\"\n";
    };
    dir.Write(std::filesystem::path(program).lexically_relative(dir.Path()).string(), build("old"));
    // Only the old build gets the execute bit. The new one depends on the script's chmod, without
    // which the exec would fail.
    chmod(program.c_str(), 0755);
    dir.Write(std::filesystem::path(download).lexically_relative(dir.Path()).string(), build("new"));

    std::string script;
    ASSERT_TRUE(BuildReplacementShellScript(program, download, "Launcher_back_up", script));
    const std::string scriptPath = dir.Write("Launcher_update.sh", script);

    // exec replaces the shell, so this is the exit status of the new build. The script's sleep
    // makes the run last at least a second.
    EXPECT_EQ(RunShell(scriptPath), 0);
    EXPECT_EQ(ReadFileBytes(program), build("new"));
    EXPECT_EQ(ReadFileBytes(folder + "/Launcher_back_up"), build("old"));
    EXPECT_FALSE(std::filesystem::exists(download));
    EXPECT_EQ(ReadFileBytes(folder + "/ran"), "new\n");
    // A relative touch would land in the current directory, which the shell inherits. The other
    // two places are checked as well.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/pwned"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/pwned"));
}

}  // namespace
