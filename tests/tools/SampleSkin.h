#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/TestFiles.h"

using SkinMembers = std::vector<std::pair<std::string, Bytes>>;

// A small skin that every check passes: two links (an HTML area and a link
// button with its three pictures), a menu, 18 game pictures in a 200x40 style
// sheet (each 8x10, states 2 apart) and one game button. The title is GBK.
Bytes SampleConfig();
SkinMembers SampleSkin();

// The sample with its configuration followed by more lines: a repeated section
// adds to the first and a repeated key keeps its last value, so they override.
SkinMembers SampleSkinWith(const Bytes& moreConfig);

// "演示" in GBK, the title of the sample, and in UTF-8.
inline const Bytes kSampleTitleGbk = "\xD1\xDD\xCA\xBE";
inline const std::string kSampleTitleUtf8 = "演示";

// A width x height PNG with varied pixels and alpha.
Bytes SamplePicture(int width, int height);

// Writes the members as files below the folder.
void WriteFolder(const TempDir& dir, const std::string& folder, const SkinMembers& members);
SkinMembers Without(SkinMembers members, const std::string& name);
SkinMembers Replacing(SkinMembers members, const std::string& name, const Bytes& contents);
