#pragma once

#include <string>
#include <vector>

#include "platform/Platform.h"
#include "skin/SkinRecords.h"

// An update check downloads into the program's folder as "<ticks><name>": the
// version file, the build and its detached signature. A crash or a kill
// leaves them there (a build is up to 64 MiB); the next start removes them,
// except what another running instance is still writing or holding.

// The names the check downloads to, after the tick count.
std::vector<std::string> DownloadNames(const GlobalSettings& globals, const std::string& signatureSuffix);

// Whether fileName is "<1 to 20 digits><downloadName>".
bool IsDownloadOf(const std::string& fileName, const std::string& downloadName);

// Deletes the abandoned downloads in the program's folder and logs each one.
void DeleteAbandonedDownloads(platform::Platform& platform, const GlobalSettings& globals);
