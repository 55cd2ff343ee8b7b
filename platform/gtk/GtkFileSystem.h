#pragma once

#include "platform/FileSystem.h"

namespace platform::gtk {

// POSIX files. Paths are byte strings, separated by '/'.
//
// LockFileForSwap cannot deny others the way Windows' share modes do: it keeps
// the file open read-only and takes its write bits away for the lock's life, so
// that no other process of another user (root aside) can open it for writing,
// and restores them when the lock ends. A process of the same user could still
// chmod the file back, and nobody is kept from renaming or deleting it (that
// is the folder's permission on POSIX). When the process ends while the lock
// lives (the update's swap), the file stays read-only.
class GtkFileSystem : public platform::FileSystem {
public:
    char Separator() const override { return '/'; }
    bool Exists(const std::string& path) override;
    bool Delete(const std::string& path) override;
    bool DeleteIfUnused(const std::string& path) override;
    std::unique_ptr<platform::OutputFile> Create(const std::string& path) override;
    std::unique_ptr<platform::OutputFile> CreateNew(const std::string& path) override;
    bool ReadPrefix(const std::string& path, std::size_t maxBytes, std::string& contents) override;
    bool ListFiles(const std::string& folder, const std::string& suffix, std::vector<std::string>& names) override;
    std::string CurrentDirectory() override;
    std::unique_ptr<platform::FileLock> LockFileForSwap(const std::string& path) override;
};

}  // namespace platform::gtk
