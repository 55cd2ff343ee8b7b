#pragma once

#include <string>

#include "platform/Platform.h"
#include "update/ReplacementScript.h"

// Swaps the verified download in for the running program: writes the platform's
// replacement script into the program's folder, starts it hidden at idle
// priority and ends the process. The caller holds the download locked
// (FileSystem::LockFileForSwap) since its signature was checked, so the file
// the script renames is the file that was checked.
// A backup or script left in the program's folder by an earlier update is
// deleted first; the script is then created anew, never through an existing
// name or link. Returns false, ending nothing, when the script cannot be
// written or cannot carry the paths safely, when such a backup cannot be
// deleted, or when the download does not sit in the program's folder (the
// script's rename would then leave no program behind).
bool RunReplacement(const std::string& downloadedPath, platform::Platform& platform,
                    const ReplacementRestart& restart = {});
