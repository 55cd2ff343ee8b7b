#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A whole file mapped read-only. The skin package is read straight from the
// mapping, so the file stays open and mapped for as long as the object lives.
class MappedFile {
public:
    enum class Result { Ok, OpenFailed, MappingFailed, ViewFailed };

    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    Result Open(const std::string& path);
    void Close();

    const std::uint8_t* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }

private:
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
#ifdef _WIN32
    void* m_file = nullptr;     // HANDLE
    void* m_mapping = nullptr;  // HANDLE
#else
    int m_fd = -1;
#endif
};
