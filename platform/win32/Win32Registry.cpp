/*
 * Reads and writes text values in the registry, opening the key afresh for each call and keeping
 * no handle between calls. Reads choose between the user's and the machine's hive by value name,
 * while creating and writing touch the user's hive alone. Failures of the registry calls reach the
 * caller as false, without the error code.
 */
#include "platform/win32/Win32Api.h"

#include "platform/win32/Win32Registry.h"

#include <vector>

#include "platform/win32/HandleOwner.h"

namespace platform::win32 {

namespace {
constexpr REGSAM kAccess = KEY_READ | KEY_WRITE;

RegistryKey Open(HKEY root, const std::string& key, REGSAM access) {
    HKEY handle = nullptr;
    if (::RegOpenKeyExA(root, key.c_str(), 0, access, &handle) != ERROR_SUCCESS) return RegistryKey();
    return RegistryKey(handle);
}

// Opens the key if it already exists and creates it otherwise, so repeated calls do no harm.
RegistryKey CreateUserKey(const std::string& key) {
    HKEY handle = nullptr;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, kAccess, nullptr,
                          &handle, nullptr) != ERROR_SUCCESS) {
        return RegistryKey();
    }
    return RegistryKey(handle);
}

// false when absent or longer than maxBytes (ERROR_MORE_DATA).
bool Query(HKEY handle, const std::string& name, std::size_t maxBytes, std::string& value) {
    std::vector<char> buffer(maxBytes + 1, '\0');
    // The limit counts stored bytes, terminator included: with maxBytes 4, "abcd" is read when
    // stored as 4 bytes but refused when stored as 5.
    DWORD size = static_cast<DWORD>(maxBytes);
    DWORD type = 0;
    if (::RegQueryValueExA(handle, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
        ERROR_SUCCESS) {
        return false;
    }
    // A value written with its terminator reads the same as one without.
    std::string text(buffer.data(), size);
    const std::size_t end = text.find('\0');
    if (end != std::string::npos) text.resize(end);
    // Assigned only on success, so a failed read leaves the caller's string as it was.
    value = text;
    return true;
}

// Null data and size pointers ask only whether the value is there, whatever its length.
bool UserValueExists(const std::string& key, const std::string& name) {
    RegistryKey user = Open(HKEY_CURRENT_USER, key, KEY_QUERY_VALUE);
    return user.IsValid() && ::RegQueryValueExA(user.Get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) ==
                                 ERROR_SUCCESS;
}
}  // namespace

bool Win32Registry::OpenKey(const std::string& key) {
    return Open(HKEY_CURRENT_USER, key, kAccess).IsValid() || Open(HKEY_LOCAL_MACHINE, key, KEY_READ).IsValid();
}

bool Win32Registry::CreateKey(const std::string& key) { return CreateUserKey(key).IsValid(); }

bool Win32Registry::ReadValue(const std::string& key, const std::string& name, std::size_t maxBytes,
                              std::string& value) {
    // Caps the buffer Query allocates at 1,048,576 bytes plus one, and keeps the size within a
    // DWORD.
    if (maxBytes > 0x100000) return false;
    // The machine's value counts only while the user has none of that name.
    RegistryKey handle = UserValueExists(key, name) ? Open(HKEY_CURRENT_USER, key, KEY_READ)
                                                    : Open(HKEY_LOCAL_MACHINE, key, KEY_READ);
    // A user value that exists but is too long fails here; the machine's value is not tried in its
    // place.
    return handle.IsValid() && Query(handle.Get(), name, maxBytes, value);
}

bool Win32Registry::WriteValue(const std::string& key, const std::string& name, const std::string& value) {
    // Creates the key when missing, so no earlier CreateKey call is needed.
    RegistryKey handle = CreateUserKey(key);
    if (!handle.IsValid()) return false;
    // Stored without a terminator, as the program always wrote it.
    return ::RegSetValueExA(handle.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.data()),
                            static_cast<DWORD>(value.size())) == ERROR_SUCCESS;
}

}  // namespace platform::win32
