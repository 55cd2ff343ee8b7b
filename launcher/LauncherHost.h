#pragma once

#include <memory>
#include <string>

class PendingUpdate;
class SkinConfig;

namespace platform {
class Platform;
}

// What the launcher windows need from the application that runs them.
class LauncherHost {
public:
    virtual ~LauncherHost() = default;
    virtual platform::Platform& GetPlatform() = 0;
    virtual SkinConfig& GetSkinConfig() = 0;
    // Where a verified update waits while the game runs.
    virtual const std::shared_ptr<PendingUpdate>& GetPendingUpdate() const = 0;
    // The login page has moved on to the game: its address, in the ANSI code page.
    virtual void SetGameUrl(const std::string& url) = 0;
};
