#pragma once

#include <string>
#include <vector>

namespace platform {
class System;
class TextCodec;
}  // namespace platform

// The start-with-system entry's fixed name.
inline constexpr const char* kAutostartBaseName = "VEZIZ_MediaServer_Console";

// The names a game registers with the desktop (its shortcut, its start-with-
// system entry), in order of preference: the fixed name, which the first game
// on a machine keeps, then names made from the skin's title for games that find
// the fixed name taken by another program. Never empty, no duplicates.
std::vector<std::string> IdentityNames(const std::string& fixedName, const std::string& titleAsFileName,
                                       const std::string& programPath);

// The name of the game's own folders (its log): the title as a safe file name,
// else the program's name; never empty.
std::string GameFolderName(const std::string& titleAsFileName, const std::string& programPath);

// The skin's title (in the skin's code page) in the encoding of file names:
// unchanged where the two agree (Windows), UTF-8 otherwise (Linux).
std::string TitleAsFileName(platform::TextCodec& text, const std::string& title);

// Which of names is this program's own start-with-system entry: the first whose
// entry starts programPath; "" when none does.
std::string FindOwnAutostart(platform::System& system, const std::vector<std::string>& names,
                             const std::string& programPath);

// Removes every entry among names that starts programPath.
void RemoveOwnAutostart(platform::System& system, const std::vector<std::string>& names,
                        const std::string& programPath);

// The name this program's entry takes: its own, else the first one free; ""
// when every name belongs to another program.
std::string ChooseAutostartName(platform::System& system, const std::vector<std::string>& names,
                                const std::string& programPath);
