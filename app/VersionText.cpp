/*
 * Builds the version report from the build's own macro and the configuration in the program's
 * skin. SkinConfig needs a reporter and a picture decoder, so inert ones are passed to keep the
 * query silent.
 */
#include "app/VersionText.h"

#include <algorithm>

#include "base/Picture.h"
#include "skin/SkinConfig.h"
#include "skin/StartupReporter.h"

#ifndef CLIENT_VERSION
#define CLIENT_VERSION "unknown"
#endif

namespace {
// Asking for the versions shows no message boxes.
class QuietReporter : public StartupReporter {
public:
    void ReportStartupFailure(const std::string&) override {}
};

// Only the configuration is read: no picture is decoded.
class NoPictures : public PictureDecoder {
public:
    bool Decode(const std::uint8_t*, std::size_t, Picture&) const override { return false; }
};
}  // namespace

std::string ClientVersion() { return CLIENT_VERSION; }

bool AsksForVersion(const std::vector<std::string>& arguments) {
    return std::find(arguments.begin(), arguments.end(), "--version") != arguments.end();
}

std::string VersionText(const std::string& programPath) {
    QuietReporter reporter;
    NoPictures decoder;
    SkinConfig skin(reporter, decoder);
    std::string skinVersion = "none";
    // The steps run in this order and stop at the first failure, which leaves "none". A skin that
    // parses but has an empty version gives "unnumbered" instead.
    if (skin.OpenPackage(programPath) && skin.LoadIni("config/cg.txt") && skin.ParseConfig()) {
        skinVersion = skin.GetGlobals().version[0] ? skin.GetGlobals().version : "unnumbered";
    }
    return "client " + ClientVersion() + "\nskin " + skinVersion + "\n";
}
