#include "tools/skinpack/ClientSkin.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "base/MappedFile.h"
#include "skin/ExecutableImage.h"
#include "tools/skinpack/PackageBuilder.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kConfigItem = "config/cg.txt";
constexpr const char* kLauncherBackground = "config/main1.png";
// Real skins have a few dozen entries; a count like 2^31 would take the parser
// minutes and all memory.
constexpr int kMaxEntries = 10000;

// A file name that nothing else uses, removed with the object.
class TemporaryFile {
public:
    TemporaryFile() {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "skinpack-XXXXXX").string();
        const int fd = mkstemp(pattern.data());
        if (fd < 0) return;
        close(fd);
        m_path = pattern;
    }
    ~TemporaryFile() {
        std::error_code ignored;
        if (!m_path.empty()) fs::remove(m_path, ignored);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

bool IsExecutable(const std::string& path) {
    MappedFile file;
    if (file.Open(path) != MappedFile::Result::Ok) return false;
    return FindExecutableImage(file.Data(), file.Size()).kind != ExecutableImage::Kind::Unknown;
}
}  // namespace

bool ClientSkin::Fail(const std::string& fallback) {
    m_error = m_messages.LastOr(fallback);
    return false;
}

bool ClientSkin::OpenFolder(const std::string& folder) {
    TemporaryFile package;
    if (package.Path().empty()) return Fail("cannot create a temporary file to pack " + folder + " into");
    std::string error;
    if (!BuildPackage(folder, package.Path(), error)) return Fail(error);
    // The mapping keeps the packed bytes readable after the file is removed.
    return m_config.OpenPackageFile(package.Path()) || Fail("cannot read the package packed from " + folder);
}

bool ClientSkin::Open(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return Fail(path + ": no such file or folder");
    if (fs::is_directory(path, ec)) return OpenFolder(path);
    // Anything that is not an executable is taken for a bare package.
    const bool opened = IsExecutable(path) ? m_config.OpenPackage(path) : m_config.OpenPackageFile(path);
    return opened || Fail("cannot read " + path);
}

bool ClientSkin::LoadIni() { return m_config.LoadIni(kConfigItem) || Fail("cannot load " + std::string(kConfigItem)); }

bool ClientSkin::CountsAreSane() {
    for (const char* key : {"linkCount", "menuCount", "picCount", "gameButtonCount"}) {
        const int count = m_config.GetInt("global", key, 0);
        if (count <= kMaxEntries) continue;
        m_error = std::string(key) + " is " + std::to_string(count) + ", more than " + std::to_string(kMaxEntries) +
                  ": no skin has that many entries; refused before parsing";
        return false;
    }
    return true;
}

bool ClientSkin::Parse() {
    if (!CountsAreSane()) return false;
    if (m_config.ParseConfig()) return true;
    m_error = kLinkCountFault;
    return false;
}

bool ClientSkin::ReadAsClient(const std::string& path) {
    if (!Open(path) || !LoadIni() || !Parse()) return false;
    // The client shows the background whether or not it decodes; only a missing one stops it.
    Picture background;
    return m_config.LoadGdiplusImage(kLauncherBackground, background) ||
           Fail("cannot read " + std::string(kLauncherBackground));
}
