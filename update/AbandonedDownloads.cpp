/*
 * Works out which names an update check downloads to, lists the program's folder for each of them
 * and deletes the files named with a tick count followed by that name. DownloadNames supplies the
 * names, and IsDownloadOf has the last word on each listed file, so the listing only has to
 * propose candidates. DeleteIfUnused decides whether a match goes, and both outcomes are logged.
 */
#include "update/AbandonedDownloads.h"

#include <algorithm>
#include <cctype>

#include "base/Log.h"
#include "base/Paths.h"
#include "update/UpdateTask.h"

namespace {

// A tick count in decimal: a 64-bit one has at most 20 digits.
constexpr std::size_t kMaxTickDigits = 20;

}  // namespace

std::vector<std::string> DownloadNames(const GlobalSettings& globals, const std::string& signatureSuffix) {
    std::vector<std::string> names;
    const std::string version = FileNameOfPath(globals.versionUrl);
    const std::string build = FileNameOfPath(globals.exeUrl);
    if (!version.empty()) names.push_back(version);
    if (!build.empty()) names.push_back(build);
    if (!build.empty() && !signatureSuffix.empty()) names.push_back(build + signatureSuffix);
    return names;
}

bool IsDownloadOf(const std::string& fileName, const std::string& downloadName) {
    // Equal sizes leave no room for digits, so the plain name is no match. "12345build.exe"
    // against "build.exe" leaves 14 - 9 = 5 leading characters to test.
    if (downloadName.empty() || fileName.size() <= downloadName.size()) return false;
    const std::size_t digits = fileName.size() - downloadName.size();
    if (digits > kMaxTickDigits || fileName.compare(digits, std::string::npos, downloadName) != 0) return false;
    return std::all_of(fileName.begin(), fileName.begin() + static_cast<std::ptrdiff_t>(digits),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

void DeleteAbandonedDownloads(platform::Platform& platform, const GlobalSettings& globals) {
    platform::FileSystem& files = platform.GetFiles();
    const std::string folder = UpdateDownloadFolder(platform.GetSystem().ModulePath());
    // With an empty folder the paths below would start at the root.
    if (folder.empty()) return;
    for (const std::string& name : DownloadNames(globals, platform.GetSystem().DetachedSignatureSuffix())) {
        std::vector<std::string> listed;
        if (!files.ListFiles(folder, name, listed)) continue;
        for (const std::string& fileName : listed) {
            if (!IsDownloadOf(fileName, name)) continue;
            const bool deleted = files.DeleteIfUnused(folder + files.Separator() + fileName);
            LogLine("start", (deleted ? "removed an abandoned update download: " : "kept a download in use: ") +
                                 platform.GetText().FileNameToUtf8(fileName));
        }
    }
}
