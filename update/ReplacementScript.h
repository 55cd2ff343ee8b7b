#pragma once

#include <string>

inline constexpr const char* kReplacementBatchName = "Launcher_update.bat";
inline constexpr const char* kBackupExecutableName = "Launcher_back_up.exe";

// The batch file that swaps a downloaded executable in after the program has
// ended: pause, rename the program to the backup name, give the download the
// program's file name, start the program's path. Lines end with CR LF.
// Returns false, writing nothing, for a path the batch cannot carry safely.
bool BuildReplacementBatch(const std::string& programPath, const std::string& downloadedPath,
                           std::string& batch);
