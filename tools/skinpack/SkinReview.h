#pragma once

#include <string>
#include <vector>

// Everything `check` reports for a skinned executable, a package or a skin
// folder: the faults in a fixed order (config/cg.txt findings by line, then
// pictures, text lengths, counts, rectangles, picture numbers) and the warnings.
// False, with the client's message in error, when the skin cannot even be
// opened or its configuration loaded.
struct SkinReview {
    std::vector<std::string> faults;
    std::vector<std::string> warnings;
};

bool ReviewSkin(const std::string& path, SkinReview& review, std::string& error);
