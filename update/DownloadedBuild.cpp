/*
 * Opens the downloaded bytes as a skin package in memory and judges them in a fixed order:
 * readable, same game, newer. Each step of the opening needs the one before it, and the first
 * failure ends the chain as Unreadable. The identity is taken only after the configuration has
 * been parsed.
 */
#include "update/DownloadedBuild.h"

#include "skin/SkinConfig.h"
#include "skin/StartupReporter.h"
#include "update/UpdateVersion.h"

namespace {

// The update runs unseen: a package that does not open is refused, not shown.
class SilentReporter : public StartupReporter {
public:
    void ReportStartupFailure(const std::string&) override {}
};

bool EveryItemIsIntact(SkinPackage& package) {
    std::vector<std::uint8_t> contents;
    for (const std::string& name : package.ItemNames()) {
        // A name ending in a slash stands for a folder and has no contents to test.
        if (!name.empty() && name.back() == '/') continue;
        if (package.ReadItem(name, contents) != SkinPackage::ReadStatus::Ok) return false;
    }
    return true;
}

}  // namespace

DownloadedBuild CheckDownloadedBuild(const std::vector<std::uint8_t>& contents, const BuildIdentity& running,
                                     const PictureDecoder& decoder) {
    SilentReporter silent;
    SkinConfig skin(silent, decoder);
    if (!skin.OpenPackageBytes(contents.data(), contents.size()) || !skin.LoadIni("config/cg.txt") ||
        !skin.ParseConfig() || !EveryItemIsIntact(skin.GetPackage())) {
        return DownloadedBuild::Unreadable;
    }
    const BuildIdentity downloaded = BuildIdentity::Of(skin);
    // Game before version: another game's higher version number must not count as newer.
    if (!downloaded.IsSameGame(running)) return DownloadedBuild::OtherGame;
    return IsNewerVersion(ParseVersion(downloaded.version), ParseVersion(running.version)) ? DownloadedBuild::Newer
                                                                                           : DownloadedBuild::NotNewer;
}
