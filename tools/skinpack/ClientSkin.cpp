#include "tools/skinpack/ClientSkin.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "base/MappedFile.h"
#include "skin/ExecutableImage.h"
#include "skin/StartupReporter.h"
#include "tools/skinpack/ConfigLinter.h"
#include "tools/skinpack/PackageBuilder.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kConfigItem = "config/cg.txt";
constexpr const char* kLauncherBackground = "config/main1.png";
constexpr std::uint64_t kMaxIniBytes = 1024 * 1024;  // the client's own limit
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

bool ClientSkin::LoadIni() {
    if (!m_config.LoadIni(kConfigItem)) return Fail("cannot load " + std::string(kConfigItem));
    std::vector<std::uint8_t> bytes;
    m_config.GetPackage().ReadItem(kConfigItem, bytes, kMaxIniBytes);
    m_iniText.assign(bytes.begin(), bytes.end());
    return true;
}

bool ClientSkin::CountsAreSane() {
    // These look-ups are the tool's, not the client's parsing.
    m_config.SetKeyObserver(nullptr);
    for (const char* key : {"linkCount", "menuCount", "picCount", "gameButtonCount"}) {
        const int count = m_config.GetInt("global", key, 0);
        if (count <= kMaxEntries) continue;
        m_error = std::string(key) + " is " + std::to_string(count) + ", more than " + std::to_string(kMaxEntries) +
                  ": no skin has that many entries; refused before parsing";
        return false;
    }
    m_config.SetKeyObserver(&m_keys);
    return true;
}

bool ClientSkin::Parse() {
    if (!CountsAreSane()) return false;
    if (m_config.ParseConfig()) return true;
    m_error = LooksLikeUtf16(m_iniText) ? kUtf16Fault : kLinkCountFault;
    return false;
}

bool ClientSkin::ReadAsClient(const std::string& path) {
    if (!Open(path) || !LoadIni() || !Parse()) return false;
    Picture background;
    if (!m_config.LoadGdiplusImage(kLauncherBackground, background)) {
        return Fail("cannot read " + std::string(kLauncherBackground));
    }
    // The client ends its start on a background that does not decode, as on a missing one.
    return background.IsValid() || Fail(StartupMessage::kReadImageFail);
}
