#pragma once

#include <string>
#include <vector>

// What one run of the built skinpack left behind.
struct SkinpackRun {
    int exitCode = -1;  // minus the signal number when it crashed
    std::string out;
    std::string err;
};

SkinpackRun RunSkinpack(const std::vector<std::string>& arguments);
