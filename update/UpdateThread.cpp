/*
 * Runs one update check on its own thread: fetch the version file, compare, fetch the build and
 * its signature, lock the build, verify it, read its skin and offer it to PendingUpdate. Each step
 * needs the success of the one before, and the small version file settles whether the large
 * download is made at all. A check that stops before the offer ends in Finish, which logs the
 * reason and tells the window. The lock taken before verification passes to PendingUpdate with the
 * offer, so the verified file stays held while it waits.
 */
#include "update/UpdateThread.h"

#include <string>

#include "base/Log.h"
#include "base/Paths.h"
#include "update/DownloadedBuild.h"
#include "update/HttpDownloader.h"
#include "update/PendingUpdate.h"
#include "update/UpdateVersion.h"

namespace {

// The task goes along as its address in a plain number, which carries no ownership.
void Post(const UpdateTask& task, platform::Platform& platform, unsigned outcome) {
    platform.GetUi().PostWindowMessage(task.m_notifyWnd, outcome, reinterpret_cast<std::uintptr_t>(&task));
}

// Every outcome is logged before the window hears of it.
void Finish(const UpdateTask& task, platform::Platform& platform, unsigned outcome, const std::string& why) {
    LogLine("update", why);
    Post(task, platform, outcome);
}

// Either a publisher or a key is enough; a thumbprint alone does not count as trust.
bool HasTrust(const platform::UpdateTrust& trust) { return !trust.publisher.empty() || !trust.publicKey.empty(); }

// The first line of the version file, which is deleted once it has been opened.
bool ReadVersionLine(platform::FileSystem& files, const std::string& path, std::string& line) {
    // "1.2.3\r\nnotes" gives "1.2.3". Without a line break the search returns npos and substr
    // keeps the whole prefix. The file goes even when it could not be read.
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
    // The reference to system is held only by the local downloader, which is gone when this
    // function returns.
    downloader.SetStopCheck([&system] { return system.StopRequested(); });
    return downloader.Download();
}

// The executable and, where the platform keeps it beside the file, its detached
// signature; nothing stays behind when either fails.
bool DownloadExecutable(const UpdateTask& task, platform::Platform& platform, const std::string& exePath,
                        const std::string& userAgent) {
    const std::string url = BuildUpdateUrl(task.m_server, task.m_port, task.m_exeUrl);
    // Nothing to delete here: a failed transfer removes its own partial file.
    if (!Download(platform, url, exePath, kExecutableLimits, userAgent)) return false;
    const std::string suffix = platform.GetSystem().DetachedSignatureSuffix();
    // The suffix is added to both the address and the local path, so the signature lies beside the
    // build under the build's full name. An empty suffix means there is no such file to fetch.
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
    // The files of one check share this prefix. A tick count of 5000 and "build.exe" make
    // "5000build.exe" in the download folder, the form IsDownloadOf recognises after a crash.
    const std::string prefix = std::string(task.m_downloadDir.data()) + files.Separator() +
                               std::to_string(system.TickCount());
    const std::string userAgent = ExecutableName(system.ModulePath());

    const std::string versionPath = prefix + FileNameOfPath(task.m_versionUrl);
    const std::string versionUrl = BuildUpdateUrl(task.m_server, task.m_port, task.m_versionUrl);
    LogLine("update", "checking " + LoggableAddress(versionUrl) + " for a version newer than " + task.m_running.version);
    if (!Download(platform, versionUrl, versionPath, kVersionFileLimits, userAgent)) {
        return Finish(task, platform, UpdateOutcome::kVersionDownloadFailed, "the version file did not download");
    }

    std::string serverVersion;
    if (!ReadVersionLine(files, versionPath, serverVersion)) {
        return Finish(task, platform, UpdateOutcome::kVersionFileUnreadable, "the version file cannot be read");
    }
    const std::string versions = "the server has " + serverVersion + ", this is " + task.m_running.version;
    // The server's version line only decides whether a download is worth making. The version
    // inside the build is compared again below, because the line itself carries no signature.
    if (!IsNewerVersion(ParseVersion(serverVersion), ParseVersion(task.m_running.version))) {
        return Finish(task, platform, UpdateOutcome::kUpToDate, versions + ": up to date");
    }
    // Without a trusted publisher no download could ever be installed.
    if (!HasTrust(task.m_trust)) {
        return Finish(task, platform, UpdateOutcome::kExecutableRejected,
                      versions + ": the skin names no trusted publisher, nothing is downloaded");
    }

    const std::string exePath = prefix + FileNameOfPath(task.m_exeUrl);
    if (!DownloadExecutable(task, platform, exePath, userAgent)) {
        return Finish(task, platform, UpdateOutcome::kExecutableRejected,
                      versions + ": the new build did not download");
    }

    // Locked before the check and held until the process ends, so that nobody can
    // change the file between its check and the script's rename; every check
    // reads the bytes through the lock.
    std::unique_ptr<platform::FileLock> lock = files.LockFileForSwap(exePath);
    std::vector<std::uint8_t> contents;
    // The order matters: no lock means no read, and a failed read means no signature check. The
    // read limit equals the download limit, so a build that was accepted for download also fits
    // here.
    const bool trusted = lock && lock->ReadAll(kExecutableLimits.maxBytes, contents) &&
                         system.VerifyUpdateSignature(exePath, contents, task.m_trust);
    const std::string signature = system.DetachedSignatureSuffix();
    // The signature has served its purpose once the check has run, whatever its result, so only
    // the build is left for the swap.
    if (!signature.empty()) files.Delete(exePath + signature);
    // Taken now because the log line below needs it after contents has been emptied.
    const std::size_t size = contents.size();
    // Stays 0 as long as nothing speaks against the build; otherwise it holds the outcome to post.
    unsigned refusal = trusted ? 0 : UpdateOutcome::kExecutableRejected;
    std::string why = trusted ? std::string() : "its signature is not the trusted publisher's";
    if (trusted) {
        // The skin is parsed only after the signature has been accepted, so a file from another
        // source does not reach the package reader.
        const DownloadedBuild found = CheckDownloadedBuild(contents, task.m_running, platform.GetPictureDecoder());
        if (found != DownloadedBuild::Newer) refusal = UpdateOutcome::kNotANewerBuild;
        if (found == DownloadedBuild::OtherGame) why = "its skin is another game's";
        if (found == DownloadedBuild::NotNewer || found == DownloadedBuild::Unreadable) {
            why = "its skin is unreadable or not newer";
        }
    }
    contents = {};
    // A client on its way out installs nothing.
    if (refusal == 0 && system.StopRequested()) {
        refusal = UpdateOutcome::kExecutableRejected;
        why = "the client is ending";
    }
    const std::string build = versions + ": the new build (" + std::to_string(size) + " bytes)";
    if (refusal != 0) {
        // Released before the delete, since a file still held by its lock may refuse to go.
        lock.reset();
        files.Delete(exePath);
        return Finish(task, platform, refusal, build + " is refused: " + why);
    }
    // Logged before the offer, because a swap that starts at once ends the process inside Offer.
    LogLine("update", build + " is verified and goes in when the program ends");
    // Without a shared object this local one is used. Its game never starts, so its Offer tries
    // the swap immediately.
    PendingUpdate immediate(platform);
    PendingUpdate& pending = task.m_pending ? *task.m_pending : immediate;
    switch (pending.Offer(exePath, std::move(lock))) {
        case PendingUpdate::Offered::Waiting:
            // The window gets no message: the shared object now owns the lock, and this thread can
            // end while the download waits.
            break;
        case PendingUpdate::Offered::Refused:
            LogLine("update", "the program was already ending; the new build is dropped");
            // Offer took the lock by value and did not keep it, so the file is no longer held when
            // it is deleted.
            files.Delete(exePath);
            break;
        case PendingUpdate::Offered::ScriptFailed:
            // The build stays on disk here, under a name the next start's clean-up can recognise.
            Finish(task, platform, UpdateOutcome::kScriptNotWritten, "the replacement script cannot be written");
            break;
    }
}

bool StartUpdateThread(std::shared_ptr<const UpdateTask> task, platform::Platform& platform) {
    if (!task) return false;
    // The lambda's copy of the shared pointer keeps the task alive while the thread runs. The
    // platform is captured by reference and must outlive the thread.
    return platform.GetSystem().StartThread([task, &platform] { UpdateThreadProc(*task, platform); });
}
