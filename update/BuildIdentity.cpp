/*
 * Copies the version and the three settings that identify the game from a skin.
 */
#include "update/BuildIdentity.h"

#include "skin/SkinConfig.h"

BuildIdentity BuildIdentity::Of(const SkinConfig& skin) {
    const GlobalSettings& globals = skin.GetGlobals();
    return {globals.version, globals.title, skin.GetGameHeader(), globals.urlplatform};
}
