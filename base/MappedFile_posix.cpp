/*
 * Maps a whole file read-only through mmap. Open drops any earlier mapping first, and when it
 * fails after opening the file, Data() stays null while the descriptor is held until the next
 * Open, Close or destruction.
 */
#include "base/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

MappedFile::~MappedFile() { Close(); }

MappedFile::Result MappedFile::Open(const std::string& path) {
    Close();
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) return Result::OpenFailed;

    struct stat info {};
    // An empty file cannot be mapped; that is the mapping's failure, as on Windows.
    if (::fstat(m_fd, &info) != 0 || info.st_size <= 0) return Result::MappingFailed;

    const auto size = static_cast<std::size_t>(info.st_size);
    void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, m_fd, 0);
    if (view == MAP_FAILED) return Result::ViewFailed;

    m_data = static_cast<const std::uint8_t*>(view);
    m_size = size;
    return Result::Ok;
}

void MappedFile::Close() {
    if (m_data) ::munmap(const_cast<std::uint8_t*>(m_data), m_size);
    // Descriptor 0 is valid, so -1 stands for none; resetting to it lets Close run twice.
    if (m_fd >= 0) ::close(m_fd);
    m_data = nullptr;
    m_size = 0;
    m_fd = -1;
}
