/*
 * Implements the file operations with plain POSIX calls: writing, bounded reading, listing,
 * deleting, and locking a file while it is swapped. Output files and file locks keep a shared
 * flock on their own descriptor, and DeleteIfUnused asks for an exclusive one on the same file, so
 * the two sides meet in the kernel and GtkFileSystem itself keeps no state. A file that cannot be
 * opened is reported as false or null.
 */
#include "platform/gtk/GtkFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace platform::gtk {

namespace {

constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

// Owns a file descriptor.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) close(m_fd);
    }
    // A copy would close the same descriptor twice, the second time perhaps after the number had
    // been given to another file.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }
    // Hands the descriptor to the caller, who must close it; the destructor then finds -1 and
    // leaves it alone.
    int Release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// write may take fewer bytes than asked: if 4 of 10 are taken, data moves on by 4 and the loop
// runs again for the other 6. On false, part of the data may already be in the file. A size of 0
// succeeds without a write.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Files this program writes or holds carry a shared advisory lock for as long
// as they are open, so that another instance can tell them from leftovers
// (Windows tells by the handle's sharing mode).
int HeldFd(int fd) {
    // LOCK_NB keeps this from waiting while another process holds the exclusive lock. The lock
    // belongs to the open file, so closing the descriptor drops it.
    if (fd >= 0) flock(fd, LOCK_SH | LOCK_NB);
    return fd;
}

class PosixOutputFile : public platform::OutputFile {
public:
    explicit PosixOutputFile(int fd) : m_fd(HeldFd(fd)) {}
    bool Write(const std::uint8_t* data, std::size_t size) override { return WriteAll(m_fd.Get(), data, size); }

private:
    Fd m_fd;
};

class PosixFileLock : public platform::FileLock {
public:
    PosixFileLock(int fd, mode_t mode) : m_fd(HeldFd(fd)), m_mode(mode) {}
    // The body runs before m_fd is destroyed, so the descriptor is still open here. Going through
    // it rather than a path restores the mode even if the file has been renamed meanwhile.
    ~PosixFileLock() override { fchmod(m_fd.Get(), m_mode); }

    bool ReadAll(std::size_t maxBytes, std::vector<std::uint8_t>& contents) override {
        contents.clear();
        std::uint8_t buffer[65536];
        for (;;) {
            // Reading at an explicit offset leaves the file position alone, so a second call
            // starts from the beginning again.
            const ssize_t count = pread(m_fd.Get(), buffer, sizeof buffer, static_cast<off_t>(contents.size()));
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) return false;
            if (count == 0) return true;
            // contents never grows past maxBytes, so the subtraction cannot wrap. With a limit of
            // 100000 and a file of 100001 bytes, the first piece of 65536 leaves room for 34464
            // and the next 34465 are refused; a file of exactly 100000 passes. After a failure
            // contents may hold the earlier pieces.
            if (static_cast<std::size_t>(count) > maxBytes - contents.size()) return false;
            contents.insert(contents.end(), buffer, buffer + count);
        }
    }

    // Device and inode together identify a file, so this tells whether the path still names the
    // one held open. lstat makes a symbolic link at the path count as a different file, even one
    // that points to the held file.
    bool IsAt(const std::string& path) override {
        struct stat held {}, named {};
        return fstat(m_fd.Get(), &held) == 0 && lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
               held.st_dev == named.st_dev && held.st_ino == named.st_ino;
    }

private:
    Fd m_fd;
    mode_t m_mode;
};

bool EndsWith(const std::string& name, const std::string& suffix) {
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsDirectory(const std::string& folder, const dirent& entry) {
    // Some file systems do not fill in the type; the extra stat is spent just on those entries.
    if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
    struct stat info {};
    return stat((folder + '/' + entry.d_name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool GtkFileSystem::Exists(const std::string& path) {
    struct stat info {};
    // stat follows links: a dangling link counts as absent, and a directory counts as existing.
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

bool GtkFileSystem::Delete(const std::string& path) { return !path.empty() && unlink(path.c_str()) == 0; }

bool GtkFileSystem::DeleteIfUnused(const std::string& path) {
    if (path.empty()) return false;
    // O_NOFOLLOW refuses a symbolic link as the last component, and O_NONBLOCK keeps the open from
    // hanging on a FIFO that has no writer.
    Fd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // A holder's shared lock makes the exclusive one fail; held to the unlink.
    if (fd.Get() < 0 || flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return false;
    return unlink(path.c_str()) == 0;
}

std::unique_ptr<platform::OutputFile> GtkFileSystem::Create(const std::string& path) {
    if (path.empty()) return nullptr;
    // An existing file is emptied at once, before the first Write; the umask narrows the 0666 of a
    // new one.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixOutputFile>(fd);
}

std::unique_ptr<platform::OutputFile> GtkFileSystem::CreateNew(const std::string& path) {
    if (path.empty()) return nullptr;
    // O_EXCL makes the open fail when the name is taken, so an existing file is never truncated;
    // 0600 keeps the new one private to its user.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixOutputFile>(fd);
}

bool GtkFileSystem::ReadPrefix(const std::string& path, std::size_t maxBytes, std::string& contents) {
    if (path.empty()) return false;
    Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) return false;
    std::string text;
    char buffer[8192];
    while (text.size() < maxBytes) {
        // With maxBytes 10000 the first read asks for 8192 bytes and, if it gets them, the next
        // for 1808, so the prefix never exceeds the limit.
        const std::size_t wanted = std::min(sizeof buffer, maxBytes - text.size());
        const ssize_t count = read(fd.Get(), buffer, wanted);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        if (count == 0) break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    // Assigned at the end, so a failed read leaves the caller's string as it was.
    contents = std::move(text);
    return true;
}

bool GtkFileSystem::ListFiles(const std::string& folder, const std::string& suffix, std::vector<std::string>& names) {
    names.clear();
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || !EndsWith(name, suffix) || IsDirectory(folder, *entry)) continue;
        names.push_back(name);
    }
    closedir(dir);
    return true;
}

std::string GtkFileSystem::CurrentDirectory() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

std::unique_ptr<platform::FileLock> GtkFileSystem::LockFileForSwap(const std::string& path) {
    if (path.empty()) return nullptr;
    Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat info {};
    // The checks and the mode change go through one descriptor, so they concern the same file even
    // if the path is renamed in between.
    if (fd.Get() < 0 || fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    const mode_t mode = info.st_mode & 07777;
    // A mode of 0755 becomes 0555 here, and the lock keeps the 0755 to put back.
    if (fchmod(fd.Get(), mode & ~kWriteBits) != 0) return nullptr;
    return std::make_unique<PosixFileLock>(fd.Release(), mode);
}

}  // namespace platform::gtk
