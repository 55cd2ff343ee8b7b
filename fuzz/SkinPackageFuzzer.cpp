// A client file as the start-up reads it: the executable image (ELF or PE)
// locates the package, the package reader lists and inflates its items, and
// the configuration is loaded and parsed. A file that is no executable is
// tried as a bare package, as the skin tool opens one.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/PngDecoder.h"
#include "skin/SkinConfig.h"
#include "skin/StartupReporter.h"

namespace {

class SilentReporter : public StartupReporter {
public:
    void ReportStartupFailure(const std::string&) override {}
};

// The readers map a file: each input is written to one per process.
const std::string& InputPath() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/skin-fuzz-" + std::to_string(getpid()) + ".bin";
    }();
    return path;
}

bool WriteInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(InputPath().c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

void ReadSkin(const std::string& path) {
    static SilentReporter reporter;
    static const PngDecoder decoder;
    SkinConfig config(reporter, decoder);
    if (!config.OpenPackage(path) && !config.OpenPackageFile(path)) return;
    // Every item through the index, then again from the last, so that each
    // read goes back to an entry found earlier.
    SkinPackage& package = config.GetPackage();
    std::vector<std::uint8_t> contents;
    const std::vector<std::string>& names = package.ItemNames();
    for (const std::string& name : names) package.ReadItem(name, contents);
    for (auto name = names.rbegin(); name != names.rend(); ++name) package.ReadItem(*name, contents);
    package.HasItem("config/");
    if (config.LoadIni("config/cg.txt")) config.ParseConfig();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (WriteInput(data, size)) ReadSkin(InputPath());
    std::remove(InputPath().c_str());
    return 0;
}
