/*
 * Lays the global settings out as two lists of key and value, which a caller can walk without
 * knowing the struct. Numbers are copied, while texts are handed out as pointers with the size of
 * their field.
 */
#include "tools/skinpack/GlobalFields.h"

#include "skin/SkinRecords.h"

// Needs a variable g in scope. sizeof is applied to the member itself, because a pointer to the
// text would give the pointer's size instead of the field's.
#define SKINPACK_TEXT(field) TextField{#field, g.field, sizeof g.field}

std::vector<NumberField> GlobalNumbers(const GlobalSettings& g) {
    return {
        {"top", g.top}, {"left", g.left}, {"right", g.right}, {"bottom", g.bottom},
        {"topLeftImage", g.topLeftImage}, {"topRightImage", g.topRightImage},
        {"bottomLeftImage", g.bottomLeftImage}, {"bottomRight", g.bottomRight},
        {"topImage", g.topImage}, {"leftImage", g.leftImage},
        {"logx", g.logx}, {"logy", g.logy},
        {"titlex", g.titlex}, {"titley", g.titley}, {"titleWidth", g.titleWidth}, {"titleHeight", g.titleHeight},
        {"htmlHeadHeight", g.htmlHeadHeight}, {"port", g.port},
        {"titleColor", g.titleColor}, {"loginCenterColor", g.loginCenterColor},
        {"minGameWidth", g.minGameWidth}, {"minGameHeight", g.minGameHeight},
        {"webCompositing", g.webCompositing}, {"webGL", g.webGL},
    };
}

// The key is the field's own name, so the name is spelt once.
std::vector<TextField> GlobalTexts(const GlobalSettings& g) {
    // The values point into g, so the list must not outlive it. SkinChecker looks the texts up by
    // these keys, so renaming a member changes the key it asks for.
    return {
        SKINPACK_TEXT(title), SKINPACK_TEXT(firstUrl), SKINPACK_TEXT(notityTitle),
        SKINPACK_TEXT(notifyCloseTitle), SKINPACK_TEXT(clearFlashTitle), SKINPACK_TEXT(clearFlashMsg),
        SKINPACK_TEXT(versionUrl), SKINPACK_TEXT(exeUrl), SKINPACK_TEXT(server), SKINPACK_TEXT(version),
        SKINPACK_TEXT(closeMsg), SKINPACK_TEXT(urlplatform), SKINPACK_TEXT(platform), SKINPACK_TEXT(gkey),
        SKINPACK_TEXT(skey), SKINPACK_TEXT(sign), SKINPACK_TEXT(gameDomain), SKINPACK_TEXT(updatePublisher),
        SKINPACK_TEXT(updatePublicKey), SKINPACK_TEXT(updateCertThumbprint),
    };
}

#undef SKINPACK_TEXT
