/*
 * Turns the skin's settings into the fixed values an update check works from. FromSkin collects
 * the addresses, the running build's identity and the trust, and the constructor stores copies of
 * them. The helpers bring hand-written settings into one form, so that stray blanks or the
 * notation of a key do not change the result. UpdateDownloadFolder stands apart from the task: the
 * start-up clean-up calls it to find the folder to search.
 */
#include "update/UpdateTask.h"

#include <cctype>
#include <cstring>

#include "skin/SkinConfig.h"

namespace {

std::array<char, UpdateTask::kPathCapacity> BoundedPath(const std::string& text) {
    std::array<char, UpdateTask::kPathCapacity> path{};
    // Copies at most 259 bytes, so a path of 300 loses its last 41. The array starts zeroed, which
    // supplies the terminator.
    std::memcpy(path.data(), text.data(), std::min(text.size(), path.size() - 1));
    return path;
}

std::string Trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    const std::string::size_type first = text.find_first_not_of(blanks);
    // A text of blanks only ends here; substr would throw on npos as its start.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool IsBase64(const std::string& text) {
    for (const char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '/' && c != '=') return false;
    }
    // An empty setting must give no key, not a PEM frame around nothing.
    return !text.empty();
}

std::string PemFromSetting(const std::string& value) {
    const std::string text = Trimmed(value);
    if (text.compare(0, 10, "-----BEGIN") == 0) {
        std::string pem;
        for (std::string::size_type i = 0; i < text.size(); ++i) {
            // A backslash followed by n becomes one line break, and the extra step skips the n.
            // Any other backslash is copied as it is.
            if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
                pem += '\n';
                ++i;
            } else {
                pem += text[i];
            }
        }
        // The text has at least the ten characters matched above, so back() has something to read.
        if (pem.back() != '\n') pem += '\n';
        return pem;
    }
    if (!IsBase64(text)) return {};
    std::string pem = "-----BEGIN PUBLIC KEY-----\n";
    // Cuts the body into lines of 64 characters: 130 characters give lines of 64, 64 and 2.
    for (std::string::size_type i = 0; i < text.size(); i += 64) pem += text.substr(i, 64) + "\n";
    return pem + "-----END PUBLIC KEY-----\n";
}

}  // namespace

UpdateTask::UpdateTask(platform::WindowId notifyWnd, const BuildIdentity& running, const std::string& server,
                       int port, const std::string& versionUrl, const std::string& exeUrl,
                       const std::string& downloadDir, const platform::UpdateTrust& trust,
                       std::shared_ptr<PendingUpdate> pending)
    : m_versionUrl(versionUrl), m_exeUrl(exeUrl), m_server(server), m_running(running), m_port(port),
      m_downloadDir(BoundedPath(downloadDir)), m_notifyWnd(notifyWnd), m_trust(trust), m_pending(std::move(pending)) {}

std::shared_ptr<const UpdateTask> UpdateTask::FromSkin(platform::WindowId notifyWnd, const SkinConfig& skin,
                                                       const std::string& downloadDir,
                                                       std::shared_ptr<PendingUpdate> pending) {
    const GlobalSettings& globals = skin.GetGlobals();
    // The task keeps its own copies of the strings, so the thread does not depend on the skin
    // staying alive.
    return std::make_shared<const UpdateTask>(notifyWnd, BuildIdentity::Of(skin), globals.server, globals.port,
                                              globals.versionUrl, globals.exeUrl, downloadDir,
                                              UpdateTrustFromSettings(globals.updatePublisher,
                                                                      globals.updatePublicKey,
                                                                      globals.updateCertThumbprint),
                                              std::move(pending));
}

platform::UpdateTrust UpdateTrustFromSettings(const std::string& publisher, const std::string& publicKey,
                                              const std::string& thumbprint) {
    platform::UpdateTrust trust;
    trust.publisher = Trimmed(publisher);
    trust.publicKey = PemFromSetting(publicKey);
    for (const char c : thumbprint) {
        // "AB:CD 12" comes out as "abcd12".
        if (c == ' ' || c == '\t' || c == ':') continue;
        trust.thumbprint += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return trust;
}

std::string UpdateDownloadFolder(const std::string& programPath) {
    // Either kind of slash ends the folder. A path without one gives an empty folder, which
    // DeleteAbandonedDownloads takes as nothing to do.
    const std::string::size_type slash = programPath.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : programPath.substr(0, slash);
}
