/*
 * Declares the Windows implementation of the FileSystem interface. The class adds no data members,
 * so calls share no state through the object; files opened for output and the swap lock are handed
 * out as unique_ptr objects, which the caller then owns and ends by dropping them.
 */
#pragma once

#include "platform/FileSystem.h"

namespace platform::win32 {

// Files by ANSI paths, as the rest of the program names them.
class Win32FileSystem : public platform::FileSystem {
public:
    char Separator() const override { return '\\'; }
    bool Exists(const std::string& path) override;
    bool Delete(const std::string& path) override;
    bool DeleteIfUnused(const std::string& path) override;
    std::unique_ptr<OutputFile> Create(const std::string& path) override;
    std::unique_ptr<OutputFile> CreateNew(const std::string& path) override;
    bool ReadPrefix(const std::string& path, std::size_t maxBytes, std::string& contents) override;
    bool ListFiles(const std::string& folder, const std::string& suffix, std::vector<std::string>& names) override;
    std::string CurrentDirectory() override;
    std::unique_ptr<FileLock> LockFileForSwap(const std::string& path) override;
};

}  // namespace platform::win32
