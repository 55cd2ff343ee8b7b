#pragma once

#include <cstddef>
#include <string>

// Writes a skin folder the size of a real shipped one: a full configuration (GBK
// texts, 5 links, 3 menus, 21 game pictures, 13 game buttons), a 900x560
// launcher background with alpha, the style sheet, logo and link pictures, and
// noise pictures (which do not compress) until there are `members` files of about
// `totalBytes` together. Same bytes on every run.
void WriteSyntheticSkin(const std::string& folder, std::size_t members, std::size_t totalBytes);
