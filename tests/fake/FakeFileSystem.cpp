/*
 * Keeps files in memory as a map from path to contents, with further sets of paths that make
 * chosen operations fail. Output files and locks hold a reference back to the file system and work
 * on its shared state, so it has to outlive them. One mutex guards that state; it is recursive
 * because CreateNew calls Create, which calls Put, each taking it again.
 */
#include "fake/FakeFileSystem.h"

#include <algorithm>

namespace fake {

// Collects what the behaviour writes and stores it as it goes, like a real file.
class FakeOutputFile : public platform::OutputFile {
public:
    FakeOutputFile(FakeFileSystem& files, std::string path) : m_files(files), m_path(std::move(path)) {}
    // A lock taken after the file was opened stops further writes too, since the check is made on
    // each call.
    bool Write(const std::uint8_t* data, std::size_t size) override {
        std::lock_guard<std::recursive_mutex> lock(m_files.m_mutex);
        if (m_files.locked.count(m_path)) return false;
        m_files.files[m_path].append(reinterpret_cast<const char*>(data), size);
        return true;
    }

private:
    FakeFileSystem& m_files;
    std::string m_path;
};

// Holds a path in FakeFileSystem::locked while it lives.
class FakeFileLock : public platform::FileLock {
public:
    // Does not take the mutex itself: LockFileForSwap already holds it when it makes the lock.
    FakeFileLock(FakeFileSystem& files, std::string path) : m_files(files), m_path(std::move(path)) {
        m_files.locked.insert(m_path);
    }
    ~FakeFileLock() override {
        std::lock_guard<std::recursive_mutex> lock(m_files.m_mutex);
        // Erasing through the iterator drops one entry, where erasing by value would drop all
        // equal ones.
        m_files.locked.erase(m_files.locked.find(m_path));
    }

    // A file over the limit is refused and contents stays as it was, unlike ReadPrefix, which cuts
    // the text short.
    bool ReadAll(std::size_t maxBytes, std::vector<std::uint8_t>& contents) override {
        const std::string bytes = m_files.Get(m_path);
        if (bytes.size() > maxBytes) return false;
        contents.assign(bytes.begin(), bytes.end());
        return true;
    }

    bool IsAt(const std::string& path) override { return path == m_path && m_files.Exists(path); }

private:
    FakeFileSystem& m_files;
    std::string m_path;
};

bool FakeFileSystem::Exists(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return files.count(path) > 0;
}

// The failure sets are checked before erase, so a refused delete changes nothing. A missing file
// also returns false and is not added to deleted.
bool FakeFileSystem::Delete(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (undeletable.count(path) || locked.count(path) || !files.erase(path)) return false;
    deleted.push_back(path);
    listingOrder.erase(std::remove(listingOrder.begin(), listingOrder.end(), path), listingOrder.end());
    return true;
}

// An existing file is emptied but keeps its place in listingOrder.
std::unique_ptr<platform::OutputFile> FakeFileSystem::Create(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (uncreatable.count(path) || locked.count(path)) return nullptr;
    Put(path, "");
    return std::make_unique<FakeOutputFile>(*this, path);
}

std::unique_ptr<platform::OutputFile> FakeFileSystem::CreateNew(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Has to come before Create, which would empty the existing file.
    if (files.count(path)) return nullptr;
    std::unique_ptr<platform::OutputFile> file = Create(path);
    if (file) createdNew.push_back(path);
    return file;
}

bool FakeFileSystem::ReadPrefix(const std::string& path, std::size_t maxBytes, std::string& contents) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = files.find(path);
    if (it == files.end() || unreadable.count(path)) return false;
    contents = it->second.substr(0, maxBytes);
    return true;
}

bool FakeFileSystem::ListFiles(const std::string& folder, const std::string& suffix, std::vector<std::string>& names) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    names.clear();
    const std::string prefix = folder + separator;
    for (const std::string& path : listingOrder) {
        if (path.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string name = path.substr(prefix.size());
        // Only direct children count: for "up" and ".sig", "client.sig" is listed but "sub/x.sig"
        // is not. The size check comes first because the unsigned subtraction would wrap for a
        // name shorter than the suffix.
        if (name.find(separator) == std::string::npos && name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            names.push_back(name);
        }
    }
    return true;
}

std::unique_ptr<platform::FileLock> FakeFileSystem::LockFileForSwap(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!files.count(path) || unlockable.count(path)) return nullptr;
    return std::make_unique<FakeFileLock>(*this, path);
}

void FakeFileSystem::Put(const std::string& path, const std::string& contents) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Only a new path is added, so replacing a file does not list it twice.
    if (!files.count(path)) listingOrder.push_back(path);
    files[path] = contents;
}

// A missing file gives the same empty string as an empty one; Exists tells them apart.
std::string FakeFileSystem::Get(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = files.find(path);
    return it == files.end() ? std::string() : it->second;
}

}  // namespace fake
