/*
 * Maps a whole file read-only through a file handle, a mapping object and a view, each made from
 * the one before. Handles are stored as each step succeeds, so Close can release whatever a failed
 * Open left.
 */
#include "base/MappedFile.h"

#include <windows.h>

MappedFile::~MappedFile() { Close(); }

MappedFile::Result MappedFile::Open(const std::string& path) {
    Close();
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Failure here is INVALID_HANDLE_VALUE, not null, so the handle is stored only after this
    // test; Close takes null for none.
    if (file == INVALID_HANDLE_VALUE) return Result::OpenFailed;
    m_file = file;

    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size)) return Result::MappingFailed;

    // Two zero size halves mean the file's current size; an empty file fails here.
    HANDLE mapping = ::CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!mapping) return Result::MappingFailed;
    m_mapping = mapping;

    void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    if (!view) return Result::ViewFailed;

    m_data = static_cast<const std::uint8_t*>(view);
    m_size = static_cast<std::size_t>(size.QuadPart);
    return Result::Ok;
}

void MappedFile::Close() {
    if (m_data) ::UnmapViewOfFile(m_data);
    if (m_mapping) ::CloseHandle(m_mapping);
    if (m_file) ::CloseHandle(m_file);
    m_data = nullptr;
    m_size = 0;
    m_mapping = nullptr;
    m_file = nullptr;
}
