#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class OutputFile {
public:
    virtual ~OutputFile() = default;  // closes the file
    virtual bool Write(const std::uint8_t* data, std::size_t size) = 0;
};

// Keeps a file from being written, deleted or renamed by anyone while it lives;
// the process's end releases it too.
class FileLock {
public:
    virtual ~FileLock() = default;
    // The file's contents read through the lock's own handle, so they are the
    // bytes the lock holds whatever the path names meanwhile; false when the
    // file is longer than maxBytes or cannot be read.
    virtual bool ReadAll(std::size_t maxBytes, std::vector<std::uint8_t>& contents) = 0;
    // Whether path still names the locked file.
    virtual bool IsAt(const std::string& path) = 0;
};

// Files named by full paths in the platform's own form. Any thread, as are
// OutputFile and FileLock (one thread at a time each).
class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual char Separator() const = 0;  // '\\' or '/'
    virtual bool Exists(const std::string& path) = 0;
    virtual bool Delete(const std::string& path) = 0;
    // Deletes the file unless a process has it open through Create, CreateNew or
    // LockFileForSwap (another instance's download under way, or its update
    // waiting to be swapped in); false when it stays.
    virtual bool DeleteIfUnused(const std::string& path) = 0;
    // Created anew (truncated), binary, write-only; null on failure.
    virtual std::unique_ptr<OutputFile> Create(const std::string& path) = 0;
    // Created only when nothing, not even a link, has that name yet: binary,
    // write-only, for the user alone where the system has such modes; null on failure.
    virtual std::unique_ptr<OutputFile> CreateNew(const std::string& path) = 0;
    // Up to maxBytes of the file's beginning; false when it cannot be opened.
    virtual bool ReadPrefix(const std::string& path, std::size_t maxBytes, std::string& contents) = 0;
    // Names (not paths) of the files in folder whose names end in suffix, in the
    // order the file system lists them.
    virtual bool ListFiles(const std::string& folder, const std::string& suffix,
                           std::vector<std::string>& names) = 0;
    virtual std::string CurrentDirectory() = 0;
    // Opens an existing file for reading and denies writers, deleters and
    // renamers until the lock ends; null when that cannot be had.
    virtual std::unique_ptr<FileLock> LockFileForSwap(const std::string& path) = 0;
};

}  // namespace platform
