#pragma once

#include <string>

// Writes outPath = the executable's bytes followed by the package's bytes (mode
// 0755), after making sure the client will find the package right there: the
// executable's image end must be known and be its last byte, the package must be
// a readable ZIP, and a PE must not be signed yet (the package goes in before
// the signature). The result is then opened exactly as the client opens itself and
// must yield "config/cg.txt"; otherwise outPath is removed. False with a reason.
bool AppendPackage(const std::string& exePath, const std::string& packagePath, const std::string& outPath,
                   std::string& error);
