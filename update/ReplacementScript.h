#pragma once

#include <string>

inline constexpr const char* kReplacementBatchName = "Launcher_update.bat";
inline constexpr const char* kBackupExecutableName = "Launcher_back_up.exe";

// What the script does once the files are swapped: start the program's path
// again (with one argument when it is not empty), or nothing when the program
// ended for good.
struct ReplacementRestart {
    bool start = true;
    std::string argument;
};

// The batch file that swaps a downloaded executable in after the program has
// ended: pause, rename the program to the backup name, give the download the
// program's file name, start the program's path. Lines end with CR LF.
// Returns false, writing nothing, for a path or argument the batch cannot carry safely.
bool BuildReplacementBatch(const std::string& programPath, const std::string& downloadedPath,
                           std::string& batch, const ReplacementRestart& restart = {});

// The POSIX sh twin of the batch: pause, make the download executable, move the
// program to backupName in its own folder, move the download to the program's
// path, exec that path. Paths are single-quoted (a ' inside is written '\''). Returns
// false, writing nothing, unless both paths are absolute and free of control
// characters and backupName is a plain file name.
bool BuildReplacementShellScript(const std::string& programPath, const std::string& downloadedPath,
                                 const std::string& backupName, std::string& script,
                                 const ReplacementRestart& restart = {});
