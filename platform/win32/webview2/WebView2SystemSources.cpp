/*
 * Answers the runtime search's questions with Windows calls. Each method turns its UTF-8 arguments
 * into wide text for the call, and texts that come back are turned into UTF-8 again. Nothing is
 * cached, so every question reads the system's present state.
 */
#include "platform/win32/webview2/WebView2SystemSources.h"

#include "platform/win32/Win32Api.h"

#include <vector>

#include "platform/win32/WideText.h"

namespace platform::win32 {

namespace {
// Longer values are no folder or version the search could use.
constexpr DWORD kMaxValueBytes = 4096;
}  // namespace

std::optional<std::string> WebView2SystemSources::RegistryString(RegistryHive hive, const std::string& key,
                                                                  const std::string& name) const {
    HKEY root = hive == RegistryHive::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(root, Utf8ToWide(key).c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &opened) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    // One character more than the 4096 bytes the registry call is told it may fill.
    std::vector<wchar_t> buffer(kMaxValueBytes / sizeof(wchar_t) + 1, L'\0');
    DWORD type = 0;
    DWORD bytes = kMaxValueBytes;
    const LONG status = ::RegQueryValueExW(opened, Utf8ToWide(name).c_str(), nullptr, &type,
                                           reinterpret_cast<BYTE*>(buffer.data()), &bytes);
    ::RegCloseKey(opened);
    // A longer value fails the call with ERROR_MORE_DATA and so reads as absent, as does a value
    // of another type, REG_EXPAND_SZ included.
    if (status != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
    // A stored string need not end in a terminator: the byte count says how long it is.
    std::wstring value(buffer.data(), bytes / sizeof(wchar_t));
    while (!value.empty() && value.back() == L'\0') value.pop_back();
    return WideToUtf8(value);
}

std::optional<std::string> WebView2SystemSources::Environment(const std::string& name) const {
    const std::wstring wideName = Utf8ToWide(name);
    const DWORD needed = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (needed == 0) {
        if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    std::vector<wchar_t> value(needed, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), needed);
    // On success the length leaves out the terminator and so is below needed. A value that grew
    // between the two calls reports a larger size and reads as empty.
    if (length == 0 || length >= needed) return std::string();
    return WideToUtf8(std::wstring(value.data(), length));
}

bool WebView2SystemSources::FileExists(const std::string& path) const {
    const DWORD attributes = ::GetFileAttributesW(Utf8ToWide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Follows the build of this process, not the machine: a 32-bit build gets "x86" on 64-bit Windows
// too. ARM64 is tested first because _WIN64 is defined there as well.
const char* WebView2Architecture() {
#if defined(_M_ARM64) || defined(__aarch64__)
    return "arm64";
#elif defined(_WIN64)
    return "x64";
#else
    return "x86";
#endif
}

}  // namespace platform::win32
