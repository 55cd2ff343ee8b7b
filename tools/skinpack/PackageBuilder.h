#pragma once

#include <string>
#include <vector>

// One file of a skin folder and the name it gets inside the package.
struct SkinFile {
    std::string path;      // on disk
    std::string itemName;  // relative to the folder, forward slashes
};

// Every regular file below the folder's "config/", in byte order of the item names,
// leaving out the file at excludePath (the package being written may sit in the
// folder), dot-files and dot-folders, and editor backups ("name~", "#name#",
// "name.bak"). What is left out besides excludePath goes to skipped, relative to
// the folder ("source.psd", ".git/", "config/cg.txt~"). False with a reason when
// the folder is not a skin folder.
bool ListSkinFiles(const std::string& folder, const std::string& excludePath, std::vector<SkinFile>& files,
                   std::vector<std::string>& skipped, std::string& error);

// Packs a skin folder (the files ListSkinFiles lists) into a deflated ZIP at
// zipPath. The same folder always gives the same bytes: sorted names, one fixed
// time stamp, no file attributes. Nothing is left at zipPath on failure.
bool BuildPackage(const std::string& folder, const std::string& zipPath, std::string& error,
                  std::vector<std::string>* skipped = nullptr);
