/*
 * Picks the WebView2 runtime folder to load, reading the system only through the injected sources.
 * A non-empty override variable decides alone: its folder is used or the search fails, without a
 * look at the registry. Otherwise each channel is tried in turn, machine before user, until a
 * registration passes both the version and the library check. An empty folder in the result means
 * failure, so the helpers fill it in only after their checks. The first rejected registration
 * leaves its reason in a text shared by the whole loop, which ends up in the final why.
 */
#include "platform/win32/webview2/WebView2Runtime.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace platform::win32 {

namespace {

struct Channel {
    const char* name;
    const char* clientGuid;
};

// Most stable first: the order of the search unless the environment reverses it.
constexpr Channel kChannels[] = {
    {"stable", "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"},
    {"beta", "{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}"},
    {"dev", "{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}"},
    {"canary", "{65C35B14-6C1D-4122-AC46-7148CC9D6497}"},
};

constexpr const char* kClientStateKey = "SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\";

// The separator is added only where it is lacking, so a folder with or without a trailing
// backslash gives the same path. An empty folder gives the bare name, not a path from the drive's
// root.
std::string Joined(std::string folder, const std::string& name) {
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder + name;
}

std::string LibraryIn(const std::string& folder, const std::string& architecture) {
    return Joined(Joined(Joined(folder, "EBWebView"), architecture), "EmbeddedBrowserWebView.dll");
}

// The last part of a folder path: the updater names version folders by version.
std::string LastPart(std::string folder) {
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    const std::size_t slash = folder.find_last_of("\\/");
    return slash == std::string::npos ? folder : folder.substr(slash + 1);
}

const char* HiveName(RegistryHive hive) { return hive == RegistryHive::LocalMachine ? "machine" : "user"; }

// The version stays empty and is not held against the minimum here; the one condition is that the
// library exists.
WebView2Runtime FromEnvironmentFolder(const WebView2RuntimeSources& sources, const std::string& folder,
                                      const std::string& architecture) {
    WebView2Runtime runtime;
    const std::string library = LibraryIn(folder, architecture);
    if (!sources.FileExists(library)) {
        runtime.why = std::string(kBrowserFolderVariable) + " names " + folder + ", which has no " + library;
        return runtime;
    }
    runtime.folder = folder;
    runtime.library = library;
    runtime.channel = "folder";
    runtime.fixedFolder = true;
    return runtime;
}

// One registration; why keeps what was wrong with the first one that is there
// but cannot be used.
WebView2Runtime FromRegistration(const WebView2RuntimeSources& sources, const Channel& channel, RegistryHive hive,
                                 const std::string& architecture, std::string& why) {
    WebView2Runtime runtime;
    const std::string key = std::string(kClientStateKey) + channel.clientGuid;
    const std::optional<std::string> folder = sources.RegistryString(hive, key, "EBWebView");
    // An absent or empty folder value counts as not registered, which is no fault worth logging,
    // so why stays as it was.
    if (!folder || folder->empty()) return runtime;
    const std::optional<std::string> pv = sources.RegistryString(hive, key, "pv");
    // Without a pv value the folder has to tell the version: one ending in "\109.0.1518.78\" gives
    // "109.0.1518.78".
    const std::string version = pv && !pv->empty() ? *pv : LastPart(*folder);
    const std::string where = std::string(channel.name) + " runtime (" + HiveName(hive) + ")";
    // A text that is no version gives -1 and so is refused here as well.
    if (VersionMajor(version) < kMinimumWebView2Major) {
        if (why.empty()) why = "the " + where + " is version '" + version + "', older than " + std::to_string(kMinimumWebView2Major);
        return runtime;
    }
    const std::string library = LibraryIn(*folder, architecture);
    if (!sources.FileExists(library)) {
        if (why.empty()) why = "the " + where + " registers " + *folder + ", which has no " + library;
        return runtime;
    }
    runtime.folder = *folder;
    runtime.library = library;
    runtime.version = version;
    runtime.channel = channel.name;
    return runtime;
}

}  // namespace

// At most six digits are taken, which keeps std::stoi in range; a seventh digit is then not a dot
// and gives -1. So "109.0.1518.78" and "109" give 109, while "", "v109" and "109-beta" give -1.
int VersionMajor(const std::string& version) {
    std::size_t digits = 0;
    while (digits < version.size() && digits < 6 && std::isdigit(static_cast<unsigned char>(version[digits]))) {
        ++digits;
    }
    if (digits == 0 || (digits < version.size() && version[digits] != '.')) return -1;
    return std::stoi(version.substr(0, digits));
}

WebView2Runtime FindWebView2Runtime(const WebView2RuntimeSources& sources, const std::string& architecture) {
    const std::optional<std::string> folder = sources.Environment(kBrowserFolderVariable);
    if (folder && !folder->empty()) return FromEnvironmentFolder(sources, *folder, architecture);

    std::vector<Channel> channels(std::begin(kChannels), std::end(kChannels));
    // An unset variable or a value other than "1" keeps stable first. Reversed, the order is
    // canary, dev, beta, stable, still with machine before user in each.
    if (sources.Environment(kChannelPreferenceVariable) == std::optional<std::string>("1")) {
        std::reverse(channels.begin(), channels.end());
    }
    std::string why;
    for (const Channel& channel : channels) {
        for (const RegistryHive hive : {RegistryHive::LocalMachine, RegistryHive::CurrentUser}) {
            WebView2Runtime runtime = FromRegistration(sources, channel, hive, architecture, why);
            if (runtime.Found()) return runtime;
        }
    }
    WebView2Runtime none;
    none.why = why.empty() ? "no WebView2 runtime found" : "no WebView2 runtime found: " + why;
    return none;
}

}  // namespace platform::win32
