/*
 * Collects the files of a skin folder and writes them into a ZIP whose bytes can be reproduced.
 * BuildPackage first has ListSkinFiles sort the folder into files to pack and names left out, then
 * WriteZip opens the archive and passes the files to AddItem one by one. The first error stops the
 * work and its text travels back up through the error argument, after which the half-written
 * archive is removed.
 */
#include "tools/skinpack/PackageBuilder.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {
constexpr const char* kConfigItem = "config/cg.txt";
// The client reads items of this folder only.
constexpr const char* kConfigFolder = "config";

bool EndsWith(const std::string& text, const std::string& end) {
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Dot-files (.git, .DS_Store, editor swap files) and editor backups.
bool IsLeftOut(const std::string& name) {
    // The length test keeps a file named just "#", whose one character would count as both front
    // and back.
    return name.empty() || name[0] == '.' || EndsWith(name, "~") || EndsWith(name, ".bak") ||
           (name.size() > 1 && name.front() == '#' && name.back() == '#');
}

std::string RelativeName(const fs::directory_entry& entry, const std::string& folder) {
    std::error_code ec;
    std::string name = entry.path().lexically_relative(folder).generic_string();
    if (entry.is_directory(ec)) name += "/";
    return name;
}

bool SamePath(const fs::path& a, const std::string& b) {
    std::error_code ignored;
    // Compares the files themselves, so different spellings of one path match. A path that does
    // not exist gives an error and counts as different, which is the normal case when the package
    // is written for the first time.
    return !b.empty() && fs::equivalent(a, b, ignored);
}

bool ReadWhole(const std::string& path, std::string& contents) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return false;
    contents.resize(static_cast<std::size_t>(size));
    std::ifstream in(path, std::ios::binary);
    // A short read counts as failure, so a file that shrinks after its size was taken is not
    // packed incomplete.
    return in.read(contents.data(), static_cast<std::streamsize>(contents.size())).gcount() ==
           static_cast<std::streamsize>(contents.size());
}

// 1980-01-01 00:00, the first moment a ZIP time stamp can hold: the package's
// bytes then depend on the files' contents only.
zip_fileinfo FixedFileInfo() {
    // Zeroed so that no attributes of the file on disk get in. The month counts from 0 but the day
    // from 1.
    zip_fileinfo info{};
    info.tmz_date.tm_year = 1980;
    info.tmz_date.tm_mon = 0;
    info.tmz_date.tm_mday = 1;
    return info;
}

bool AddItem(zipFile zip, const SkinFile& file, std::string& error) {
    std::string contents;
    if (!ReadWhole(file.path, contents)) {
        error = "cannot read " + file.path;
        return false;
    }
    const zip_fileinfo info = FixedFileInfo();
    if (zipOpenNewFileInZip64(zip, file.itemName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_BEST_COMPRESSION, /*zip64=*/0) != ZIP_OK) {
        error = "cannot add " + file.itemName + " to the package";
        return false;
    }
    // An empty file has nothing to write and becomes an entry of length 0.
    const bool written = contents.empty() ||
        zipWriteInFileInZip(zip, contents.data(), static_cast<unsigned>(contents.size())) == ZIP_OK;
    // The entry is closed even after a failed write, since the archive is still to be closed by
    // WriteZip.
    const bool closed = zipCloseFileInZip(zip) == ZIP_OK;
    if (!written || !closed) error = "cannot write " + file.itemName + " into the package";
    return written && closed;
}

bool WriteZip(const std::vector<SkinFile>& files, const std::string& zipPath, std::string& error) {
    zipFile zip = zipOpen64(zipPath.c_str(), APPEND_STATUS_CREATE);
    if (!zip) {
        error = "cannot create " + zipPath;
        return false;
    }
    bool ok = true;
    for (const SkinFile& file : files) {
        if (!(ok = AddItem(zip, file, error))) break;
    }
    // zipClose stands first in the condition so that it runs after a failed item too and releases
    // the archive. Testing ok second keeps the item's error from being replaced by this later one.
    if (zipClose(zip, nullptr) != ZIP_OK && ok) {
        error = "cannot finish " + zipPath;
        ok = false;
    }
    return ok;
}
}  // namespace

bool ListSkinFiles(const std::string& folder, const std::string& excludePath, std::vector<SkinFile>& files,
                   std::vector<std::string>& skipped, std::string& error) {
    files.clear();
    skipped.clear();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = folder + " is not a folder";
        return false;
    }
    if (!fs::is_regular_file(fs::path(folder) / kConfigItem, ec)) {
        error = folder + " has no " + kConfigItem + ": it is not a skin folder";
        return false;
    }
    // Looks at the top level only: whatever lies beside "config" is reported as skipped, a folder
    // as one name such as ".git/", without going into it.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename() == kConfigFolder || SamePath(it->path(), excludePath)) continue;
        skipped.push_back(RelativeName(*it, folder));
    }
    const fs::path config = fs::path(folder) / kConfigFolder;
    for (fs::recursive_directory_iterator it(config, ec), end; !ec && it != end; it.increment(ec)) {
        // An earlier package at the output path would otherwise be packed into the new one.
        if (SamePath(it->path(), excludePath)) continue;
        if (IsLeftOut(it->path().filename().string())) {
            skipped.push_back(RelativeName(*it, folder));
            // Without this the walk would still go down into a left-out folder and pack its
            // contents.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        // Folders get no entry of their own; the walk goes into them and their files carry the
        // folder in the item name.
        if (!it->is_regular_file(ec)) continue;
        files.push_back({it->path().string(), it->path().lexically_relative(folder).generic_string()});
    }
    if (ec) {
        error = "cannot list " + folder + ": " + ec.message();
        return false;
    }
    // Directory order differs between systems, so sorting is needed for equal bytes. Names compare
    // byte by byte: "config/10_n.png" comes before "config/1_n.png", as "0" is less than "_".
    std::sort(files.begin(), files.end(),
              [](const SkinFile& a, const SkinFile& b) { return a.itemName < b.itemName; });
    std::sort(skipped.begin(), skipped.end());
    return true;
}

bool BuildPackage(const std::string& folder, const std::string& zipPath, std::string& error,
                  std::vector<std::string>* skipped) {
    std::vector<SkinFile> files;
    std::vector<std::string> left;
    if (!ListSkinFiles(folder, zipPath, files, left, error)) return false;
    // Handed over before writing, so the caller gets the list even if the archive then fails.
    if (skipped) *skipped = left;
    if (WriteZip(files, zipPath, error)) return true;
    std::error_code ignored;
    // WriteZip has closed the archive by now. The removal's own error is dropped so that the
    // reason from WriteZip reaches the caller.
    fs::remove(zipPath, ignored);
    return false;
}
