#pragma once

#include <optional>
#include <string>

// Where an installed WebView2 runtime is, found the way the runtime's own
// documentation says: the environment's override folder first, else the
// EdgeUpdate registrations of the stable runtime and of the Edge preview
// channels, machine before user. No Windows call: the sources are injected, so
// the choice is tested anywhere.
namespace platform::win32 {

enum class RegistryHive { LocalMachine, CurrentUser };

// What the search reads. Registry keys are read in the 32-bit view, where the
// updater registers on 64-bit Windows too (WOW6432Node). Texts are UTF-8.
class WebView2RuntimeSources {
public:
    virtual ~WebView2RuntimeSources() = default;
    // A string value; nullopt when the key or the value is absent.
    virtual std::optional<std::string> RegistryString(RegistryHive hive, const std::string& key,
                                                      const std::string& name) const = 0;
    // nullopt when the variable is not set.
    virtual std::optional<std::string> Environment(const std::string& name) const = 0;
    virtual bool FileExists(const std::string& path) const = 0;
};

struct WebView2Runtime {
    // The runtime's version folder; empty when none is usable (why then says
    // why, for the log).
    std::string folder;
    // The library whose entry point creates environments.
    std::string library;
    std::string version;      // empty for a folder named by the environment
    std::string channel;      // "stable", "beta", "dev", "canary" or "folder"
    bool fixedFolder = false; // from WEBVIEW2_BROWSER_EXECUTABLE_FOLDER
    std::string why;

    bool Found() const { return !folder.empty(); }
};

// The oldest runtime whose feature level the engine relies on (the last one
// for Windows 7 and 8.1).
inline constexpr int kMinimumWebView2Major = 109;
inline constexpr const char* kBrowserFolderVariable = "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";
inline constexpr const char* kChannelPreferenceVariable = "WEBVIEW2_RELEASE_CHANNEL_PREFERENCE";

// architecture: the runtime's folder name for this process, "x86", "x64" or "arm64".
WebView2Runtime FindWebView2Runtime(const WebView2RuntimeSources& sources, const std::string& architecture);

// The major number of a version text ("109.0.1518.78"); -1 when it is none.
int VersionMajor(const std::string& version);

}  // namespace platform::win32
