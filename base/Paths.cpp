/*
 * Splits and compares path texts by their characters alone, without asking the file system.
 */
#include "base/Paths.h"

#include <algorithm>
#include <cctype>

std::string FileNameOfPath(const std::string& path) {
    const std::string::size_type slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExecutableName(const std::string& path) {
    const std::string name = FileNameOfPath(path);
    // Only the last dot counts: "a.b.exe" gives "a.b". Without a dot, npos keeps the whole name.
    return name.substr(0, name.find_last_of('.'));
}

std::string FolderOf(const std::string& path, char separator) {
    const std::string::size_type last = path.rfind(separator);
    // "/file" gives "" too, as its only separator is at position 0.
    return last == std::string::npos ? std::string() : path.substr(0, last);
}

bool SameFolder(const std::string& a, const std::string& b, bool ignoreCase) {
    if (a.size() != b.size()) return false;
    if (!ignoreCase) return a == b;
    return std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        // tolower is undefined for most negative values, hence the casts.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}
