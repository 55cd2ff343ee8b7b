#pragma once

#include <string>

class SkinConfig;

// What a build's skin says it is: the game (its title, the address marker that
// hands the login over, the platform's address) and its version. A signed build
// of another game from the same publisher is a valid signature, but not an
// update of this one.
struct BuildIdentity {
    std::string version;
    std::string title;
    std::string gameHeader;
    std::string urlPlatform;

    static BuildIdentity Of(const SkinConfig& skin);
    bool IsSameGame(const BuildIdentity& other) const {
        return title == other.title && gameHeader == other.gameHeader && urlPlatform == other.urlPlatform;
    }
};
