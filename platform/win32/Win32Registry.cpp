#include "platform/win32/Win32Api.h"

#include "platform/win32/Win32Registry.h"

#include <vector>

#include "platform/win32/HandleOwner.h"

namespace platform::win32 {

namespace {
constexpr REGSAM kAccess = KEY_READ | KEY_WRITE;

RegistryKey Open(const std::string& key) {
    HKEY handle = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, kAccess, &handle) != ERROR_SUCCESS) return RegistryKey();
    return RegistryKey(handle);
}
}  // namespace

bool Win32Registry::OpenKey(const std::string& key) { return Open(key).IsValid(); }

bool Win32Registry::CreateKey(const std::string& key) {
    HKEY handle = nullptr;
    if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, kAccess, nullptr,
                          &handle, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    ::RegCloseKey(handle);
    return true;
}

bool Win32Registry::ReadValue(const std::string& key, const std::string& name, std::size_t maxBytes,
                              std::string& value) {
    RegistryKey handle = Open(key);
    if (!handle.IsValid() || maxBytes > 0x100000) return false;
    std::vector<char> buffer(maxBytes + 1, '\0');
    DWORD size = static_cast<DWORD>(maxBytes);
    DWORD type = 0;
    if (::RegQueryValueExA(handle.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                           &size) != ERROR_SUCCESS) {
        return false;  // absent, or longer than maxBytes (ERROR_MORE_DATA)
    }
    // A value written with its terminator reads the same as one without.
    std::string text(buffer.data(), size);
    const std::size_t end = text.find('\0');
    if (end != std::string::npos) text.resize(end);
    value = text;
    return true;
}

bool Win32Registry::WriteValue(const std::string& key, const std::string& name, const std::string& value) {
    RegistryKey handle = Open(key);
    if (!handle.IsValid()) return false;
    // Stored without a terminator, as the program always wrote it.
    return ::RegSetValueExA(handle.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.data()),
                            static_cast<DWORD>(value.size())) == ERROR_SUCCESS;
}

}  // namespace platform::win32
