#pragma once

#include <string>

// A build's version: major and minor number, further parts ignored.
struct UpdateVersion {
    int major = 0;
    int minor = 0;
};

// Splits at "." (runs of points count as one, leading and trailing points give
// no part) and reads the first two parts as leading numbers; missing parts are 0.
UpdateVersion ParseVersion(const std::string& text);

// True when the server's version is higher than the local one.
bool IsNewerVersion(const UpdateVersion& server, const UpdateVersion& local);

// "http://" (unless the server already starts with it in any letter case),
// server, ":", port and path as configured. An empty server gives no address.
std::string BuildUpdateUrl(const std::string& server, int port, const std::string& path);
