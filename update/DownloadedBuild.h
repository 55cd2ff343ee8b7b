#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "update/BuildIdentity.h"

class PictureDecoder;

// What a downloaded executable says about itself. A signature covers the file,
// not its version: without this any older signed build could be installed, and
// the running build served as newer would be installed again at every start.
enum class DownloadedBuild { Newer, NotNewer, OtherGame, Unreadable };

// Reads the skin package the download carries, the way the client reads its
// own: it must be the running game's (same title, game address marker and
// platform address) with a newer "version". Unreadable: no package, or the
// package, its configuration or any item in it is damaged.
DownloadedBuild CheckDownloadedBuild(const std::vector<std::uint8_t>& contents, const BuildIdentity& running,
                                     const PictureDecoder& decoder);
