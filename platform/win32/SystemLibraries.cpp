/*
 * Loads system libraries from the system folder and looks up their functions at run time.
 * LoadLibrariesFromSystemOnly changes the search for the whole process, while LoadSystemLibrary
 * names the place for a single load and does not depend on the other having run. Both first check
 * whether kernel32 has SetDefaultDllDirectories and fall back to older means if not. WinInet and
 * Trust build their function tables on top of this.
 */
#include "platform/win32/SystemLibraries.h"

#include <string>

namespace platform::win32 {

namespace {
// LOAD_LIBRARY_SEARCH_SYSTEM32, from Windows 8 and from Windows 7 with
// KB2533623, which brought SetDefaultDllDirectories with it.
constexpr DWORD kSearchSystem32 = 0x00000800;
using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);

// Looked up by name, since a direct import would keep the program from starting where kernel32
// lacks the function.
SetDefaultDllDirectoriesFn SetDefaultDirectories() {
    HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    // GetProcAddress hands out a generic pointer; casting to the real type is its contract.
    return kernel32 ? reinterpret_cast<SetDefaultDllDirectoriesFn>(
                          reinterpret_cast<void*>(::GetProcAddress(kernel32, "SetDefaultDllDirectories")))
                    : nullptr;
}

// Stores null when the module has no such export, and returns whether one was found, so that
// lookups can be chained with &&.
template <class Function>
bool Find(HMODULE module, const char* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
    return function != nullptr;
}

// One name gives both the export's text and the table's field, so the two cannot differ.
#define FIND(module, table, name) Find(module, #name, table.name)

const WinInetFunctions* LoadWinInet() {
    // Static, because its address is handed out and must outlast this call.
    static WinInetFunctions table{};
    // Not freed afterwards, as the table's pointers lead into the library.
    HMODULE wininet = LoadSystemLibrary(L"wininet.dll");
    if (!wininet) return nullptr;
    const bool found = FIND(wininet, table, InternetOpenA) && FIND(wininet, table, InternetConnectA) &&
                       FIND(wininet, table, InternetCrackUrlA) && FIND(wininet, table, InternetSetOptionA) &&
                       FIND(wininet, table, InternetSetStatusCallbackA) &&
                       FIND(wininet, table, InternetQueryDataAvailable) && FIND(wininet, table, InternetReadFile) &&
                       FIND(wininet, table, InternetCloseHandle) && FIND(wininet, table, HttpOpenRequestA) &&
                       FIND(wininet, table, HttpSendRequestA) && FIND(wininet, table, HttpQueryInfoA) &&
                       FIND(wininet, table, FindFirstUrlCacheEntryA) && FIND(wininet, table, FindNextUrlCacheEntryA) &&
                       FIND(wininet, table, FindCloseUrlCache) && FIND(wininet, table, DeleteUrlCacheEntryA);
    // The chain stops at the first function not found; a table with gaps is not handed out.
    return found ? &table : nullptr;
}

const TrustFunctions* LoadTrust() {
    static TrustFunctions table{};
    HMODULE wintrust = LoadSystemLibrary(L"wintrust.dll");
    HMODULE crypt32 = LoadSystemLibrary(L"crypt32.dll");
    // The functions come from both libraries, so one alone is of no use.
    if (!wintrust || !crypt32) return nullptr;
    const bool found = FIND(wintrust, table, WinVerifyTrust) && FIND(wintrust, table, WTHelperProvDataFromStateData) &&
                       FIND(wintrust, table, WTHelperGetProvSignerFromChain) &&
                       FIND(wintrust, table, WTHelperGetProvCertFromChain) &&
                       FIND(crypt32, table, CertGetNameStringW) &&
                       FIND(crypt32, table, CertGetCertificateContextProperty);
    return found ? &table : nullptr;
}

#undef FIND
}  // namespace

void LoadLibrariesFromSystemOnly() {
    if (SetDefaultDllDirectoriesFn setDefault = SetDefaultDirectories()) {
        setDefault(kSearchSystem32);
        return;
    }
    // Older systems: at least the current folder leaves the search.
    using SetDllDirectoryFn = BOOL(WINAPI*)(LPCWSTR);
    HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    SetDllDirectoryFn setDirectory = nullptr;
    // Looked up as well; where even this function is absent, the search order stays as it was.
    if (kernel32 && Find(kernel32, "SetDllDirectoryW", setDirectory)) setDirectory(L"");
}

HMODULE LoadSystemLibrary(const wchar_t* fileName) {
    // The search flag is understood only where this function exists, so its presence decides which
    // way to load.
    if (SetDefaultDirectories()) return ::LoadLibraryExW(fileName, nullptr, kSearchSystem32);
    wchar_t folder[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    // On success the length excludes the final zero, for example 19 for C:\Windows\system32. A
    // buffer that is too small gives the size needed instead, so MAX_PATH or more means there is
    // no usable path.
    if (length == 0 || length >= MAX_PATH) return nullptr;
    const std::wstring path = std::wstring(folder, length) + L"\\" + fileName;
    // The library's own imports are then looked for beside it first.
    return ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// Loaded once, by whichever thread asks first (a function-local static is
// made exactly once).
const WinInetFunctions* WinInet() {
    // A failure is kept too: later calls get the same null without another attempt.
    static const WinInetFunctions* const functions = LoadWinInet();
    return functions;
}

// Works as WinInet does, with a table of its own, so one can fail while the other works.
const TrustFunctions* Trust() {
    static const TrustFunctions* const functions = LoadTrust();
    return functions;
}

}  // namespace platform::win32
