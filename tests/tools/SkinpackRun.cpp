/*
 * Starts the skinpack program with the given arguments, waits for it to end and returns its exit
 * code and what it wrote to stdout and stderr, captured in temporary files.
 */
#include "tools/SkinpackRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "support/TestFiles.h"

SkinpackRun RunSkinpack(const std::vector<std::string>& arguments) {
    TempDir dir;
    const std::string outPath = dir.Path() + "/stdout";
    const std::string errPath = dir.Path() + "/stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    std::vector<std::string> words{SKINPACK_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers refer into words, which therefore must not change until the process has been
    // spawned.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, SKINPACK_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " SKINPACK_PATH);
    int status = 0;
    waitpid(pid, &status, 0);

    SkinpackRun run;
    // Death by a signal gives a negative number, -11 for signal 11, so a crash never passes for
    // exit code 1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    run.out = ReadFileBytes(outPath);
    run.err = ReadFileBytes(errPath);
    return run;
}
