#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/System.h"
#include "platform/Window.h"
#include "skin/SkinRecords.h"
#include "update/BuildIdentity.h"

class PendingUpdate;

// What the update thread works on: made once from the skin's settings and never
// changed, so the thread reads it without locking. Kept alive by the thread that
// uses it (StartUpdateThread takes shared ownership).
class UpdateTask {
public:
    static constexpr std::size_t kPathCapacity = 260;

    UpdateTask(platform::WindowId notifyWnd, const BuildIdentity& running, const std::string& server, int port,
               const std::string& versionUrl, const std::string& exeUrl, const std::string& downloadDir,
               const platform::UpdateTrust& trust, std::shared_ptr<PendingUpdate> pending = nullptr);

    // The task the launcher makes from the skin's settings.
    static std::shared_ptr<const UpdateTask> FromSkin(platform::WindowId notifyWnd, const SkinConfig& skin,
                                                      const std::string& downloadDir,
                                                      std::shared_ptr<PendingUpdate> pending = nullptr);

    const std::string m_versionUrl;
    const std::string m_exeUrl;
    const std::string m_server;
    // The running build: a download must be the same game, newer.
    const BuildIdentity m_running;
    const int m_port;
    // Zero-terminated, cut to fit like every path buffer of the program.
    const std::array<char, kPathCapacity> m_downloadDir;
    const platform::WindowId m_notifyWnd;
    const platform::UpdateTrust m_trust;
    // Where a verified download goes to wait for the game to end; without it
    // the swap runs at once.
    const std::shared_ptr<PendingUpdate> m_pending;
};

// The trust from the skin's "updatePublisher", "updatePublicKey" and
// "updateCertThumbprint". The key is taken as a one-line base64 body (wrapped
// into a PEM public key) or as a whole PEM text whose line breaks are written
// "\n"; anything else gives no key. The thumbprint loses its blanks and colons
// and is lower-cased; what is then not 40 hex digits matches no certificate.
platform::UpdateTrust UpdateTrustFromSettings(const std::string& publisher, const std::string& publicKey,
                                              const std::string& thumbprint = std::string());

// Where updates are downloaded: the program's own folder, so that the replacement
// renames within one folder whatever the current directory is.
std::string UpdateDownloadFolder(const std::string& programPath);
