#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/MappedFile.h"

class StartupReporter;

// The skin package: a ZIP archive appended to the executable (or, for the skin
// tool, a bare package file). It is read straight from the mapped file; only the
// items asked for are inflated, each into a buffer of exactly its size.
class SkinPackage {
public:
    enum class ReadStatus { Ok, Missing, Damaged };

    SkinPackage();
    ~SkinPackage();
    SkinPackage(const SkinPackage&) = delete;
    SkinPackage& operator=(const SkinPackage&) = delete;

    // Finds the package after the executable image of the file at exePath and
    // opens it; failures with a message go to the reporter.
    bool OpenExecutable(const std::string& exePath, StartupReporter& reporter);
    // The same for an executable already in memory, which must outlive the package.
    bool OpenExecutableBytes(const std::uint8_t* data, std::size_t size, StartupReporter& reporter);
    // Opens a file that is a package and nothing else.
    bool OpenArchive(const std::string& zipPath, StartupReporter& reporter);

    bool IsOpen() const { return m_archive != nullptr; }
    // Far above any real skin item; a damaged directory entry claiming more is
    // refused instead of being allocated. Callers may ask for less.
    static constexpr std::uint64_t kMaxItemSize = 64ull * 1024 * 1024;
    // A full skin holds a few hundred items; a package claiming more than this
    // is refused when it opens, so that indexing it and checking every item
    // (as an update does before its version is known) stay cheap.
    static constexpr std::size_t kMaxItems = 4096;

    // Exact, case-sensitive look-up of an item by its stored name, in the index
    // made when the package opened (the first of equal names counts). An item
    // larger than maxSize is not inflated and counts as damaged.
    ReadStatus ReadItem(const std::string& name, std::vector<std::uint8_t>& contents,
                        std::uint64_t maxSize = kMaxItemSize);
    bool HasItem(const std::string& name) const;
    // Stored names in archive order (directory entries included).
    const std::vector<std::string>& ItemNames() const { return m_names; }

    std::uint64_t Offset() const { return m_offset; }
    std::uint64_t Length() const { return m_length; }

private:
    bool OpenMapped(const std::string& path, StartupReporter& reporter);
    bool OpenAfterImage(StartupReporter& reporter);
    // The package is the bytes [offset, end) of the file's bytes.
    bool OpenZip(std::uint64_t offset, std::uint64_t end, StartupReporter& reporter);
    void CloseZip();
    // Reads the central directory once: each name and where its entry is.
    bool IndexItems();

    // Where minizip finds an entry again without a search (unz64_file_pos).
    struct ItemPosition {
        std::uint64_t directoryOffset;
        std::uint64_t number;
    };

    struct MemoryStream;
    MappedFile m_file;
    // The whole file: the mapping, or bytes the caller holds.
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::unique_ptr<MemoryStream> m_stream;
    void* m_archive = nullptr;  // unzFile
    std::vector<std::string> m_names;
    std::vector<ItemPosition> m_positions;
    std::unordered_map<std::string, std::size_t> m_index;  // name -> its first position
    std::uint64_t m_offset = 0;
    std::uint64_t m_length = 0;
};
