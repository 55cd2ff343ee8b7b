/*
 * Works on files through the narrow-character Windows calls. Files being written and files being
 * locked are objects holding an open handle, and the sharing mode given at opening is what
 * protects them: the system refuses conflicting access until the handle is closed. Failures come
 * back as false, a null pointer or an empty string, without a reason.
 */
#include "platform/win32/Win32Api.h"

#include "platform/win32/Win32FileSystem.h"

#include <algorithm>
#include <cctype>

#include "platform/win32/HandleOwner.h"

namespace platform::win32 {

namespace {

class Win32OutputFile : public OutputFile {
public:
    explicit Win32OutputFile(HANDLE file) : m_file(file) {}
    // After a failure, part of the data may already be in the file.
    bool Write(const std::uint8_t* data, std::size_t size) override {
        while (size > 0) {
            // WriteFile counts in 32 bits, so a larger size would wrap in the cast. In pieces of
            // at most 1 GiB, 2.5 GiB takes writes of 1, 1 and 0.5.
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
            DWORD written = 0;
            // A write of zero bytes counts as a failure, as the loop would otherwise never end.
            if (!::WriteFile(m_file.Get(), data, chunk, &written, nullptr) || written == 0) return false;
            data += written;
            size -= written;
        }
        return true;
    }

private:
    FileHandle m_file;
};

// Reading and sharing reads only: nobody may write, delete or rename the file
// while the handle is open.
class Win32FileLock : public FileLock {
public:
    explicit Win32FileLock(HANDLE file) : m_file(file) {}

    bool ReadAll(std::size_t maxBytes, std::vector<std::uint8_t>& contents) override {
        contents.clear();
        LARGE_INTEGER start{};
        // The handle remembers its position, so without rewinding a second call would start at the
        // end.
        if (!::SetFilePointerEx(m_file.Get(), start, nullptr, FILE_BEGIN)) return false;
        std::uint8_t buffer[65536];
        for (;;) {
            DWORD count = 0;
            if (!::ReadFile(m_file.Get(), buffer, sizeof buffer, &count, nullptr)) return false;
            if (count == 0) return true;
            // The contents never exceed maxBytes, so the subtraction cannot wrap. With a limit of
            // 100, a file of 100 bytes passes and one of 101 fails.
            if (count > maxBytes - contents.size()) return false;
            contents.insert(contents.end(), buffer, buffer + count);
        }
    }

    // Nobody can rename or delete the file while the handle denies it: the
    // path names it as long as the lock lives.
    bool IsAt(const std::string& path) override {
        BY_HANDLE_FILE_INFORMATION held{}, named{};
        // Access 0 asks for the file's attributes only, which does not conflict with the sharing
        // mode of the lock.
        FileHandle other(::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        // Volume serial and file index identify the file itself, so another spelling of the path
        // or a hard link also matches.
        return other.IsValid() && ::GetFileInformationByHandle(m_file.Get(), &held) &&
               ::GetFileInformationByHandle(other.Get(), &named) &&
               held.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
               held.nFileIndexHigh == named.nFileIndexHigh && held.nFileIndexLow == named.nFileIndexLow;
    }

private:
    FileHandle m_file;
};

bool EndsWithNoCase(const std::string& name, const std::string& suffix) {
    // Without this check the iterator below would point before the start of a shorter name.
    if (name.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

}  // namespace

bool Win32FileSystem::Exists(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    // A folder does not count as existing here, nor does a path whose attributes cannot be read.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32FileSystem::Delete(const std::string& path) { return ::DeleteFileA(path.c_str()) != FALSE; }

// Files made or locked here are opened without FILE_SHARE_DELETE: the system
// refuses to delete them while they are held.
bool Win32FileSystem::DeleteIfUnused(const std::string& path) { return Delete(path); }

std::unique_ptr<OutputFile> Win32FileSystem::Create(const std::string& path) {
    // Share mode 0 keeps others from opening the file while it is written. CREATE_ALWAYS empties
    // an existing one at once.
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32OutputFile>(file);
}

// CREATE_NEW fails on any existing name, a link's included.
std::unique_ptr<OutputFile> Win32FileSystem::CreateNew(const std::string& path) {
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32OutputFile>(file);
}

bool Win32FileSystem::ReadPrefix(const std::string& path, std::size_t maxBytes, std::string& contents) {
    // Sharing writes allows reading a file that another program is still writing, if that program
    // shares reads.
    FileHandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return false;
    // Cleared only after opening, so a file that cannot be opened leaves the caller's string
    // unchanged.
    contents.clear();
    char buffer[4096];
    while (contents.size() < maxBytes) {
        // The last read is cut to the limit: 5000 bytes are read as 4096 and 904. A shorter file
        // ends the loop early and is still a success.
        const DWORD want = static_cast<DWORD>(std::min(sizeof buffer, maxBytes - contents.size()));
        DWORD got = 0;
        if (!::ReadFile(file.Get(), buffer, want, &got, nullptr)) return false;
        if (got == 0) break;
        contents.append(buffer, got);
    }
    return true;
}

bool Win32FileSystem::ListFiles(const std::string& folder, const std::string& suffix,
                                std::vector<std::string>& names) {
    names.clear();
    WIN32_FIND_DATAA found{};
    HANDLE search = ::FindFirstFileA((folder + "\\*" + suffix).c_str(), &found);
    // No matching file is a success with an empty list; a missing folder gives a different error
    // and so false.
    if (search == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        // The pattern also matches by 8.3 names; keep what really ends in suffix.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && EndsWithNoCase(found.cFileName, suffix)) {
            names.emplace_back(found.cFileName);
        }
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
    return true;
}

std::string Win32FileSystem::CurrentDirectory() {
    char buffer[MAX_PATH] = {};
    const DWORD length = ::GetCurrentDirectoryA(MAX_PATH, buffer);
    // A buffer that is too small makes the call return the size needed, terminator included, so
    // such a length must not be used on the buffer.
    if (length == 0 || length >= MAX_PATH) return std::string();
    return std::string(buffer, length);
}

std::unique_ptr<FileLock> Win32FileSystem::LockFileForSwap(const std::string& path) {
    // Opening fails while someone has the file open for writing. Several locks can coexist, since
    // each one reads and shares reads.
    HANDLE file =
        ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32FileLock>(file);
}

}  // namespace platform::win32
