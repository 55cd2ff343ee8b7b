#pragma once

#include "platform/win32/webview2/WebView2Runtime.h"

namespace platform::win32 {

// The runtime search's sources on Windows: the registry's 32-bit view, this
// process's environment, the file system.
class WebView2SystemSources : public WebView2RuntimeSources {
public:
    std::optional<std::string> RegistryString(RegistryHive hive, const std::string& key,
                                              const std::string& name) const override;
    std::optional<std::string> Environment(const std::string& name) const override;
    bool FileExists(const std::string& path) const override;
};

// This process's folder name among the runtime's libraries.
const char* WebView2Architecture();

}  // namespace platform::win32
