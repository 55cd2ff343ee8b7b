#pragma once

#include <string>

// Path texts of either system: "/" and "\" both separate.

// The part after the last "/" or "\", or the whole text when there is none.
std::string FileNameOfPath(const std::string& path);

// The program's name as the player knows it: the file name without folder and
// extension ("C:\\Games\\Launcher.exe" gives "Launcher").
std::string ExecutableName(const std::string& path);

// The part before the last `separator`, or "" when there is none.
std::string FolderOf(const std::string& path, char separator);

// Whether two folder texts name the same folder, ignoring ASCII letter case
// where the file system does.
bool SameFolder(const std::string& a, const std::string& b, bool ignoreCase);
