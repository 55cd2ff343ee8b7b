#include "update/UpdateThread.h"

#include <string>

#include "base/Paths.h"
#include "update/DownloadedBuild.h"
#include "update/HttpDownloader.h"
#include "update/PendingUpdate.h"
#include "update/UpdateVersion.h"

namespace {

void Post(const UpdateTask& task, platform::Platform& platform, unsigned outcome) {
    platform.GetUi().PostWindowMessage(task.m_notifyWnd, outcome, reinterpret_cast<std::uintptr_t>(&task));
}

bool HasTrust(const platform::UpdateTrust& trust) { return !trust.publisher.empty() || !trust.publicKey.empty(); }

// The first line of the version file, which is deleted once it has been opened.
bool ReadVersionLine(platform::FileSystem& files, const std::string& path, std::string& line) {
    const bool opened = files.ReadPrefix(path, kVersionLineLength, line);
    files.Delete(path);
    if (opened) line = line.substr(0, line.find_first_of("\r\n"));
    return opened;
}

bool Download(platform::Platform& platform, const std::string& url, const std::string& path,
              const DownloadLimits& limits, const std::string& userAgent) {
    HttpDownloader downloader(platform.GetHttp(), platform.GetFiles());
    downloader.SetSource(url, path);
    downloader.SetLimits(limits);
    downloader.SetUserAgent(userAgent);
    platform::System& system = platform.GetSystem();
    downloader.SetStopCheck([&system] { return system.StopRequested(); });
    return downloader.Download();
}

// The executable and, where the platform keeps it beside the file, its detached
// signature; nothing stays behind when either fails.
bool DownloadExecutable(const UpdateTask& task, platform::Platform& platform, const std::string& exePath,
                        const std::string& userAgent) {
    const std::string url = BuildUpdateUrl(task.m_server, task.m_port, task.m_exeUrl);
    if (!Download(platform, url, exePath, kExecutableLimits, userAgent)) return false;
    const std::string suffix = platform.GetSystem().DetachedSignatureSuffix();
    if (suffix.empty() || Download(platform, url + suffix, exePath + suffix, kSignatureLimits, userAgent)) {
        return true;
    }
    platform.GetFiles().Delete(exePath + suffix);
    platform.GetFiles().Delete(exePath);
    return false;
}

}  // namespace

void UpdateThreadProc(const UpdateTask& task, platform::Platform& platform) {
    platform::FileSystem& files = platform.GetFiles();
    platform::System& system = platform.GetSystem();
    const std::string prefix = std::string(task.m_downloadDir.data()) + files.Separator() +
                               std::to_string(system.TickCount());
    const std::string userAgent = ExecutableName(system.ModulePath());

    const std::string versionPath = prefix + FileNameOfPath(task.m_versionUrl);
    const std::string versionUrl = BuildUpdateUrl(task.m_server, task.m_port, task.m_versionUrl);
    if (!Download(platform, versionUrl, versionPath, kVersionFileLimits, userAgent)) {
        return Post(task, platform, UpdateOutcome::kVersionDownloadFailed);
    }

    std::string serverVersion;
    if (!ReadVersionLine(files, versionPath, serverVersion)) {
        return Post(task, platform, UpdateOutcome::kVersionFileUnreadable);
    }
    if (!IsNewerVersion(ParseVersion(serverVersion), ParseVersion(task.m_version))) {
        return Post(task, platform, UpdateOutcome::kUpToDate);
    }
    // Without a trusted publisher no download could ever be installed.
    if (!HasTrust(task.m_trust)) return Post(task, platform, UpdateOutcome::kExecutableRejected);

    const std::string exePath = prefix + FileNameOfPath(task.m_exeUrl);
    if (!DownloadExecutable(task, platform, exePath, userAgent)) {
        return Post(task, platform, UpdateOutcome::kExecutableRejected);
    }

    // Locked before the check and held until the process ends, so that nobody can
    // change the file between its check and the script's rename; every check
    // reads the bytes through the lock.
    std::unique_ptr<platform::FileLock> lock = files.LockFileForSwap(exePath);
    std::vector<std::uint8_t> contents;
    const bool trusted = lock && lock->ReadAll(kExecutableLimits.maxBytes, contents) &&
                         system.VerifyUpdateSignature(exePath, contents, task.m_trust);
    const std::string signature = system.DetachedSignatureSuffix();
    if (!signature.empty()) files.Delete(exePath + signature);
    unsigned refusal = trusted ? 0 : UpdateOutcome::kExecutableRejected;
    if (trusted && CheckDownloadedBuild(contents, task.m_version, platform.GetPictureDecoder()) !=
                       DownloadedBuild::Newer) {
        refusal = UpdateOutcome::kNotANewerBuild;
    }
    contents = {};
    // A client on its way out installs nothing.
    if (refusal == 0 && system.StopRequested()) refusal = UpdateOutcome::kExecutableRejected;
    if (refusal != 0) {
        lock.reset();
        files.Delete(exePath);
        return Post(task, platform, refusal);
    }
    PendingUpdate immediate(platform);
    PendingUpdate& pending = task.m_pending ? *task.m_pending : immediate;
    switch (pending.Offer(exePath, std::move(lock))) {
        case PendingUpdate::Offered::Waiting:
            break;
        case PendingUpdate::Offered::Refused:
            files.Delete(exePath);
            break;
        case PendingUpdate::Offered::ScriptFailed:
            Post(task, platform, UpdateOutcome::kScriptNotWritten);
            break;
    }
}

bool StartUpdateThread(std::shared_ptr<const UpdateTask> task, platform::Platform& platform) {
    if (!task) return false;
    return platform.GetSystem().StartThread([task, &platform] { UpdateThreadProc(*task, platform); });
}
