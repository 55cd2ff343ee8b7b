#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace fake {

// Files in memory, named by full paths with backslashes unless told otherwise.
class FakeFileSystem : public platform::FileSystem {
public:
    char Separator() const override { return separator; }
    bool Exists(const std::string& path) override;
    bool Delete(const std::string& path) override;
    // As Delete: a locked path stays.
    bool DeleteIfUnused(const std::string& path) override { return Delete(path); }
    std::unique_ptr<platform::OutputFile> Create(const std::string& path) override;
    std::unique_ptr<platform::OutputFile> CreateNew(const std::string& path) override;
    bool ReadPrefix(const std::string& path, std::size_t maxBytes, std::string& contents) override;
    bool ListFiles(const std::string& folder, const std::string& suffix, std::vector<std::string>& names) override;
    std::string CurrentDirectory() override { return currentDirectory; }
    std::unique_ptr<platform::FileLock> LockFileForSwap(const std::string& path) override;

    void Put(const std::string& path, const std::string& contents);
    std::string Get(const std::string& path);

    char separator = '\\';
    std::string currentDirectory = "C:\\Games\\Demo";
    std::set<std::string> uncreatable;  // Create and CreateNew fail for these
    std::vector<std::string> createdNew;  // paths made by CreateNew, in order
    std::set<std::string> unreadable;   // ReadPrefix fails for these
    std::set<std::string> undeletable;
    std::vector<std::string> deleted;
    std::map<std::string, std::string> files;
    std::vector<std::string> listingOrder;  // first-come order, as a directory lists
    std::set<std::string> unlockable;          // LockFileForSwap fails for these
    std::multiset<std::string> locked;         // paths under a live lock: no Create, Delete or Write

private:
    friend class FakeOutputFile;
    friend class FakeFileLock;
    std::recursive_mutex m_mutex;
};

}  // namespace fake
