#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/TestFiles.h"

// A small launcher's skin for the tests of the launcher and the application.

// A picture of one colour.
Bytes Png(int width, int height, std::uint32_t color);

// The login address of the small launcher's page.
inline constexpr const char* kLogin = "http://127.0.0.1:18765/login";

// The links of a small launcher: a page, a link button, minimise and close;
// globals are more [global] lines.
Bytes LauncherConfig(const std::string& globals);

// Its background and the buttons' pictures.
std::vector<std::pair<std::string, Bytes>> LauncherPictures();
