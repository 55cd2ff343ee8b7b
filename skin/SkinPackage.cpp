/*
 * Opens a ZIP archive that lies within bytes already in memory and inflates single items from it
 * on request. Each way of opening drops the former package first, sets m_data and m_size, and ends
 * in OpenZip, which gives minizip a MemoryStream over the archive's range and has the directory
 * indexed. ReadItem then goes from a name through m_index to a stored directory position, so it
 * does not walk the archive. The bytes stay unchanged, but reading moves the position shared by
 * the stream and the archive handle, so two reads of one package must not overlap.
 */
#include "skin/SkinPackage.h"

#include <unzip.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "skin/ExecutableImage.h"
#include "skin/StartupReporter.h"

// minizip reads through these callbacks from the mapped bytes, so the archive is
// never copied. The package's own offsets count from its first byte.
struct SkinPackage::MemoryStream {
    // Borrowed from SkinPackage::m_data: the mapping or the caller's buffer has to stay until the
    // archive is closed.
    const std::uint8_t* data = nullptr;
    std::uint64_t size = 0;
    std::uint64_t position = 0;
    // minizip's EOF code equals UNZ_OK: a header field cut off at the end reads as
    // zero unless the stream owns up to the short read.
    bool shortRead = false;

    // The opaque pointer set in OpenZip becomes the stream handle, which is why the other
    // callbacks can cast it to MemoryStream. The name is ignored.
    static voidpf ZCALLBACK Open(voidpf opaque, const void*, int) { return opaque; }

    static uLong ZCALLBACK Read(voidpf, voidpf stream, void* buffer, uLong size) {
        auto* self = static_cast<MemoryStream*>(stream);
        // A read past the end is cut, not refused: with size 100 and position 90, a request for 20
        // copies 10, moves to 100 and sets shortRead.
        const std::uint64_t available = self->size - std::min(self->position, self->size);
        const auto count = static_cast<uLong>(std::min<std::uint64_t>(size, available));
        if (count > 0) std::memcpy(buffer, self->data + self->position, count);
        self->position += count;
        if (count < size) self->shortRead = true;
        return count;
    }

    static uLong ZCALLBACK Write(voidpf, voidpf, const void*, uLong) { return 0; }

    static ZPOS64_T ZCALLBACK Tell(voidpf, voidpf stream) {
        return static_cast<MemoryStream*>(stream)->position;
    }

    static long ZCALLBACK Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
        auto* self = static_cast<MemoryStream*>(stream);
        std::uint64_t base = 0;
        if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = self->position;
        else if (origin == ZLIB_FILEFUNC_SEEK_END) base = self->size;
        else if (origin != ZLIB_FILEFUNC_SEEK_SET) return -1;
        // Testing offset alone first keeps base + offset from wrapping, as base is at most size.
        // Landing exactly on size is allowed: from position 90 of 100, a relative 10 succeeds,
        // while 11 fails and leaves the position alone.
        if (offset > self->size || base + offset > self->size) return -1;
        self->position = base + offset;
        return 0;
    }

    // Nothing to release here: SkinPackage owns the stream and frees it after unzClose has made
    // its last call.
    static int ZCALLBACK Close(voidpf, voidpf) { return 0; }
    static int ZCALLBACK Error(voidpf, voidpf stream) {
        return static_cast<MemoryStream*>(stream)->shortRead ? 1 : 0;
    }
};

// Constructor and destructor are defined here because the unique_ptr member needs the complete
// MemoryStream to delete it.
SkinPackage::SkinPackage() = default;

SkinPackage::~SkinPackage() { CloseZip(); }

bool SkinPackage::OpenMapped(const std::string& path, StartupReporter& reporter) {
    // Has to come before m_file.Open: an archive still open would be reading from the mapping
    // about to be replaced.
    CloseZip();
    // Each failure names the item, but only MappingFailed also raises a start-up message.
    switch (m_file.Open(path)) {
        case MappedFile::Result::Ok:
            m_data = m_file.Data();
            m_size = m_file.Size();
            return true;
        case MappedFile::Result::MappingFailed:
            reporter.ReportFailingItem(path, "cannot be mapped");
            reporter.ReportStartupFailure(StartupMessage::kCreateMapFileFail);
            return false;
        case MappedFile::Result::OpenFailed:
            reporter.ReportFailingItem(path, "cannot be opened");
            return false;
        case MappedFile::Result::ViewFailed:
            reporter.ReportFailingItem(path, "cannot be read");
            return false;
    }
    return false;
}

bool SkinPackage::OpenExecutable(const std::string& exePath, StartupReporter& reporter) {
    return OpenMapped(exePath, reporter) && OpenAfterImage(reporter);
}

bool SkinPackage::OpenExecutableBytes(const std::uint8_t* data, std::size_t size, StartupReporter& reporter) {
    CloseZip();
    m_data = data;
    // Null data counts as empty whatever size says, so no length is passed on without bytes behind
    // it.
    m_size = data ? size : 0;
    return OpenAfterImage(reporter);
}

bool SkinPackage::OpenAfterImage(StartupReporter& reporter) {
    const ExecutableImage image = FindExecutableImage(m_data, m_size);
    // A damaged or foreign file has no image end to start from: nothing appended.
    if (!image.valid || image.end >= image.packageEnd) {
        reporter.ReportFailingItem("the skin package", "is not appended to the program");
        reporter.ReportStartupFailure(StartupMessage::kNoPackage);
        return false;
    }
    return OpenZip(image.end, image.packageEnd, reporter);
}

bool SkinPackage::OpenArchive(const std::string& zipPath, StartupReporter& reporter) {
    return OpenMapped(zipPath, reporter) && OpenZip(0, m_size, reporter);
}

bool SkinPackage::OpenZip(std::uint64_t offset, std::uint64_t end, StartupReporter& reporter) {
    m_stream = std::make_unique<MemoryStream>();
    // With offset 5000 and end 9000 the stream is 4000 bytes long, and its position 0 is byte 5000
    // of the file.
    m_stream->data = m_data + offset;
    m_stream->size = end - offset;

    zlib_filefunc64_def io{};
    io.zopen64_file = &MemoryStream::Open;
    io.zread_file = &MemoryStream::Read;
    io.zwrite_file = &MemoryStream::Write;
    io.ztell64_file = &MemoryStream::Tell;
    io.zseek64_file = &MemoryStream::Seek;
    io.zclose_file = &MemoryStream::Close;
    io.zerror_file = &MemoryStream::Error;
    io.opaque = m_stream.get();

    m_archive = unzOpen2_64("skin package", &io);
    if (!m_archive) {
        m_stream.reset();
        reporter.ReportFailingItem("the skin package", "does not open as a zip archive");
        reporter.ReportStartupFailure(StartupMessage::kOpenZipFail);
        return false;
    }
    if (!IndexItems()) {
        // IndexItems may have filled part of the lists by now; CloseZip empties them along with
        // the archive, the stream and the mapping.
        CloseZip();
        reporter.ReportFailingItem("the skin package", "holds more than " + std::to_string(kMaxItems) + " items");
        reporter.ReportStartupFailure(StartupMessage::kOpenZipFail);
        return false;
    }
    // Set only once indexing has succeeded; until then both hold the zeros left by CloseZip.
    m_offset = offset;
    m_length = m_stream->size;
    return true;
}

// False means too many items and nothing else. An entry that cannot be read merely ends the walk,
// and the items before it stay usable.
bool SkinPackage::IndexItems() {
    // The end record's count bounds the walk; one above the cap is refused
    // before anything is read.
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(m_archive, &global) != UNZ_OK || global.number_entry > kMaxItems) return false;
    for (int rc = unzGoToFirstFile(m_archive); rc == UNZ_OK; rc = unzGoToNextFile(m_archive)) {
        if (m_names.size() == kMaxItems) return false;
        // Names run up to 65535 bytes; minizip leaves a name that fills its
        // buffer unterminated, so the buffer is sized from the entry.
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        // One byte more than the name, so a 12-byte name gets 13 and is always terminated.
        std::vector<char> name(static_cast<std::size_t>(info.size_filename) + 1, '\0');
        unz64_file_pos position{};
        if (unzGetCurrentFileInfo64(m_archive, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0,
                                    nullptr, 0) != UNZ_OK ||
            unzGetFilePos64(m_archive, &position) != UNZ_OK) {
            break;
        }
        // Must run before the name is appended, while m_names.size() is still the new entry's
        // position. emplace keeps an existing key: with equal names at 0 and 3 the index stays at
        // 0, though both are listed.
        m_index.emplace(name.data(), m_names.size());
        m_names.emplace_back(name.data());
        m_positions.push_back({position.pos_in_zip_directory, position.num_of_file});
    }
    return true;
}

// The order matters: unzClose still uses the stream, and the stream points into the mapping.
// Harmless when nothing is open, so every opening path and the destructor can call it.
void SkinPackage::CloseZip() {
    if (m_archive) unzClose(m_archive);
    m_archive = nullptr;
    m_names.clear();
    m_positions.clear();
    m_index.clear();
    m_stream.reset();
    m_file.Close();
    m_data = nullptr;
    m_size = 0;
    m_offset = m_length = 0;
}

bool SkinPackage::HasItem(const std::string& name) const { return m_index.count(name) != 0; }

SkinPackage::ReadStatus SkinPackage::ReadItem(const std::string& name, std::vector<std::uint8_t>& contents,
                                              std::uint64_t maxSize) {
    // Cleared before any check, so every result but Ok leaves the buffer empty.
    contents.clear();
    const auto found = m_index.find(name);
    if (!m_archive || found == m_index.end()) return ReadStatus::Missing;
    const ItemPosition& item = m_positions[found->second];
    unz64_file_pos position{};
    position.pos_in_zip_directory = item.directoryOffset;
    position.num_of_file = item.number;
    if (unzGoToFilePos64(m_archive, &position) != UNZ_OK) return ReadStatus::Damaged;

    unz_file_info64 info{};
    // The claimed size is checked before anything is allocated. A maxSize above kMaxItemSize does
    // not raise the limit, which also keeps the casts to unsigned and int below in range.
    if (unzGetCurrentFileInfo64(m_archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.uncompressed_size > std::min(maxSize, kMaxItemSize) || unzOpenCurrentFile(m_archive) != UNZ_OK) {
        return ReadStatus::Damaged;
    }
    contents.resize(static_cast<std::size_t>(info.uncompressed_size));
    int read = 0;
    // An empty item skips the read; read stays 0, equals the size and counts as complete.
    if (!contents.empty()) {
        read = unzReadCurrentFile(m_archive, contents.data(), static_cast<unsigned>(contents.size()));
    }
    // Closing checks the CRC once the whole item has been read.
    const bool complete = read == static_cast<int>(contents.size());
    // Closed even after a short or failed read, so the entry does not stay open in the archive.
    const bool intact = unzCloseCurrentFile(m_archive) == UNZ_OK;
    if (complete && intact) return ReadStatus::Ok;
    contents.clear();
    return ReadStatus::Damaged;
}
