#pragma once

#include <string>
#include <vector>

// This build's version ("1.0.0").
std::string ClientVersion();

// Whether the command line asks for the versions instead of the game.
bool AsksForVersion(const std::vector<std::string>& arguments);

// "client <version>\nskin <version>\n" for the program at programPath; the
// skin's line says "none" when the program carries no readable skin.
std::string VersionText(const std::string& programPath);
