/*
 * Gives the rest of the program its Windows services: folders, shell links, child processes, the
 * autostart entry, the URL cache and the check of an update's signature. The methods are largely
 * independent; what they share is a flag telling whether Winsock was started and an optional hook
 * that clears the web pages' cache. The helpers above them carry the detail: registry readers
 * serve the autostart queries and removal, quoting serves the command line of a new process, and
 * the certificate helpers work only while a signature check is open. Failures are reported as
 * false or an empty string. Texts are ANSI and are widened just where an interface takes wide
 * strings.
 */
#include "platform/win32/Win32Api.h"

#include "platform/win32/Win32System.h"

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/win32/HandleOwner.h"
#include "platform/win32/SystemLibraries.h"
#include "platform/win32/WideText.h"

namespace platform::win32 {

namespace {
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The program a Run value starts: false when there is no such value; one
// that is not a command this program wrote gives true and an empty target.
bool ReadRunCommand(HKEY key, const std::string& name, std::string& target) {
    DWORD type = 0;
    DWORD size = 0;
    // With no buffer this call only reports type and size. Its failure is the one case that
    // returns false, and it leaves target untouched.
    if (::RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    target.clear();
    std::string command(size, '\0');
    if (type != REG_SZ || size == 0 ||
        ::RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&command[0]), &size) !=
            ERROR_SUCCESS) {
        return true;
    }
    // A value may be stored with or without its terminator. "abc" stored as 3 bytes has no zero to
    // find and keeps 3; stored as 4 bytes, the zero at index 3 cuts it to 3.
    command.resize(std::min<std::size_t>(size, command.find('\0')));
    if (!command.empty() && command.front() == '"') {
        // For "C:\a b.exe" /x the closing quote is at index 11, so the 10 characters after the
        // opening one are taken. Without a closing quote target stays empty.
        const std::size_t close = command.find('"', 1);
        if (close != std::string::npos) target = command.substr(1, close - 1);
    } else {
        // With no blank, find gives npos and the whole command is the target.
        target = command.substr(0, command.find(' '));
    }
    return true;
}

bool ReadRunValue(HKEY root, const std::string& name, std::string& target) {
    HKEY key = nullptr;
    // Asks for the read right only, which an ordinary user also has on the machine's key. A
    // missing key counts as a missing value.
    if (::RegOpenKeyExA(root, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    RegistryKey owner(key);
    return ReadRunCommand(key, name, target);
}

// Returns the system's error code, ERROR_SUCCESS when the value is gone. An ordinary user is
// normally refused at the open for the machine's key, so the caller decides whether that matters.
LONG DeleteRunValue(HKEY root, const std::string& name) {
    HKEY key = nullptr;
    const LONG opened = ::RegOpenKeyExA(root, kRunKey, 0, KEY_SET_VALUE, &key);
    if (opened != ERROR_SUCCESS) return opened;
    RegistryKey owner(key);
    return ::RegDeleteValueA(key, name.c_str());
}

// COM for the duration of one shell-link operation on the calling thread.
class ComScope {
public:
    // S_FALSE, meaning COM was already initialised on this thread, is a success too and needs its
    // own CoUninitialize. A failed call must not be balanced by one.
    ComScope() : m_ok(SUCCEEDED(::CoInitialize(nullptr))) {}
    ~ComScope() {
        if (m_ok) ::CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    bool Ok() const { return m_ok; }

private:
    bool m_ok;
};

// Windows' own rules: blanks and quotes need quoting, backslashes before a
// quote are doubled.
std::string QuoteArgument(const std::string& argument) {
    // An empty argument must be quoted, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    // Backslashes are held back until the next character shows whether they are literal or stand
    // before a quote.
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Doubles the held backslashes and adds one to escape the quote itself: one backslash and
        // a quote become three backslashes and a quote.
        if (c == '"') quoted.append(backslashes * 2 + 1, '\\');
        else quoted.append(backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

// The certificate that signed the file WinVerifyTrust has just accepted.
PCCERT_CONTEXT SignerCertificate(HANDLE stateData) {
    // Walks from the state to the first signer and to the first certificate of its chain, which is
    // the signer's own; a null at one step carries through to the result. The certificate belongs
    // to the state data, so it must be used before WTD_STATEACTION_CLOSE and not freed here.
    CRYPT_PROVIDER_DATA* provider = Trust()->WTHelperProvDataFromStateData(stateData);
    CRYPT_PROVIDER_SGNR* signer = provider ? Trust()->WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    CRYPT_PROVIDER_CERT* certificate = signer ? Trust()->WTHelperGetProvCertFromChain(signer, 0) : nullptr;
    return certificate ? certificate->pCert : nullptr;
}

// Its simple display name (normally the CN): any certificate authority may
// issue another certificate with the same name.
std::wstring SignerName(PCCERT_CONTEXT certificate) {
    if (!certificate) return std::wstring();
    wchar_t name[512] = {};
    const DWORD length = Trust()->CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, 512);
    // The length counts the terminator, so 1 means an empty name.
    return length > 1 ? std::wstring(name) : std::wstring();
}

// Its SHA-1 thumbprint in lower-case hex: names that one certificate only.
std::string SignerThumbprint(PCCERT_CONTEXT certificate) {
    BYTE hash[20] = {};
    DWORD size = sizeof hash;
    if (!certificate || !Trust()->CertGetCertificateContextProperty(certificate, CERT_SHA1_HASH_PROP_ID, hash, &size) ||
        size != sizeof hash) {
        return std::string();
    }
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const BYTE b : hash) {
        // High half first: the byte 0xAF gives 10 and 15, hence "af".
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

bool IsTrustedSigner(HANDLE stateData, const std::wstring& publisher, const std::string& thumbprint) {
    const PCCERT_CONTEXT certificate = SignerCertificate(stateData);
    // The name must match exactly. A thumbprint is compared only when one is given, and has to be
    // 40 lower-case hex digits without separators to match. A missing certificate yields an empty
    // name, which cannot match because the caller has already refused an empty publisher.
    return SignerName(certificate) == publisher && (thumbprint.empty() || SignerThumbprint(certificate) == thumbprint);
}
}  // namespace

Win32System::~Win32System() {
    if (m_socketsStarted) ::WSACleanup();
}

bool Win32System::StartNetworking() {
    // Winsock counts its startups, so repeated calls must not add to the one cleanup in the
    // destructor. After a failure the next call tries again.
    if (m_socketsStarted) return true;
    WSADATA data{};
    m_socketsStarted = ::WSAStartup(MAKEWORD(1, 1), &data) == 0;
    return m_socketsStarted;
}

std::string Win32System::ModulePath() {
    char path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A path that does not fit is cut and reported with the full buffer size; it is refused rather
    // than returned incomplete.
    if (length == 0 || length >= MAX_PATH) return std::string();
    return std::string(path, length);
}

std::string Win32System::DesktopFolder() {
    char path[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path))) {
        return std::string();
    }
    return path;
}

std::string Win32System::StateFolder(const std::string& name) {
    // The name must be one folder directly under the local application data: a separator or ".."
    // would lead elsewhere, and "." would mean that folder itself.
    if (name.empty() || name.find_first_of("\\/") != std::string::npos || name == "." || name == "..") return {};
    char local[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT,
                                  local))) {
        return std::string();
    }
    const std::string path = std::string(local) + "\\" + name;
    if (!::CreateDirectoryA(path.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return std::string();
    return path;
}

// Wraps to zero after about 49.7 days; an unsigned difference of two readings stays right across
// one wrap.
std::uint32_t Win32System::TickCount() { return ::GetTickCount(); }

bool Win32System::ResolveShortcut(const std::string& shortcutPath, std::string& target) {
    // Declared before the interface pointers, so that it ends after them: locals go in reverse
    // order, and COM must outlast its objects.
    ComScope com;
    ComPtr<IShellLinkA> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                  reinterpret_cast<void**>(link.Out())))) {
        return false;
    }
    ComPtr<IPersistFile> file = link.As<IPersistFile>(IID_IPersistFile);
    if (!file) return false;
    const std::wstring widePath = AnsiToWide(shortcutPath);
    if (widePath.empty() || FAILED(file->Load(widePath.c_str(), STGM_READ))) return false;
    char buffer[MAX_PATH] = {};
    // Reads the path stored in the link; the shell is not asked to search for a target that has
    // moved.
    if (FAILED(link->GetPath(buffer, MAX_PATH, nullptr, 0))) return false;
    target = buffer;
    return true;
}

bool Win32System::CreateShortcut(const std::string& target, const std::string& shortcutPath,
                                 const std::string& iconPath, const std::string& title) {
    ComScope com;
    if (!com.Ok()) return false;
    ComPtr<IShellLinkA> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                  reinterpret_cast<void**>(link.Out())))) {
        return false;
    }
    link->SetPath(target.c_str());
    if (!title.empty()) {
        // The title is UTF-8, while this link interface takes ANSI text. If nothing is left after
        // the conversion, the link simply gets no description.
        const std::string description = WideToAnsi(Utf8ToWide(title));
        if (!description.empty()) link->SetDescription(description.c_str());
    }
    if (!iconPath.empty()) link->SetIconLocation(iconPath.c_str(), 0);
    ComPtr<IPersistFile> file = link.As<IPersistFile>(IID_IPersistFile);
    const std::wstring widePath = AnsiToWide(shortcutPath);
    // The link exists only in memory until this save.
    return file && !widePath.empty() && SUCCEEDED(file->Save(widePath.c_str(), FALSE));
}

void Win32System::ShellOpen(const std::string& url) {
    ::ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

std::string Win32System::BuildCommandLine(const ProcessSpec& spec) {
    // The program is always quoted, since CreateProcess gets no separate program name and finds it
    // in this line; a blank in the path would otherwise split it.
    std::string line = "\"" + spec.program + "\"";
    for (const std::string& argument : spec.arguments) line += "  " + QuoteArgument(argument);
    return line;
}

bool Win32System::StartProcess(const ProcessSpec& spec) {
    std::string commandLine = BuildCommandLine(spec);
    // CreateProcess takes a mutable command line, hence a terminated copy.
    std::vector<char> writable(commandLine.begin(), commandLine.end());
    writable.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (spec.hidden) {
        // The show command below is ignored unless this flag is set.
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
    }
    PROCESS_INFORMATION process{};
    const DWORD flags = spec.idlePriority ? IDLE_PRIORITY_CLASS : 0;
    // The child inherits no handles but gets the caller's environment and current directory.
    // Closing its two handles afterwards does not end it; nobody waits for it here.
    if (!::CreateProcessA(nullptr, writable.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup,
                          &process)) {
        return false;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}

// Immediately, as from any thread: an orderly exit() would run static
// destructors while other threads still use them.
void Win32System::ExitProcess(int code) {
    // _Exit need not flush C streams, so their buffered output is written out first.
    std::fflush(nullptr);
    std::_Exit(code);
}

// The user's own Run key: a program run as invoker can write it, and it
// starts the program for that user only.
bool Win32System::SetAutostart(const std::string& name, const std::string& commandLine) {
    HKEY key = nullptr;
    // Opens the key or creates it, so a profile without a Run key is no failure.
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, kRunKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                          &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    RegistryKey owner(key);
    // Without a terminator, as the rest of the program's values.
    return ::RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(commandLine.data()),
                            static_cast<DWORD>(commandLine.size())) == ERROR_SUCCESS;
}

// The entry AutostartTarget names: the user's value, else the machine's; a
// machine value that starts the same program goes too, where this user may
// change it (an entry an older build wrote there, run as administrator).
bool Win32System::RemoveAutostart(const std::string& name) {
    std::string userTarget;
    const bool inUser = ReadRunValue(HKEY_CURRENT_USER, name, userTarget);
    if (inUser && DeleteRunValue(HKEY_CURRENT_USER, name) != ERROR_SUCCESS) return false;
    std::string machineTarget;
    // With a user entry for C:\a.exe, a machine entry for C:\b.exe is kept and one for C:\a.exe is
    // tried. The comparison is by exact text, so a difference in case keeps the machine's entry.
    if (ReadRunValue(HKEY_LOCAL_MACHINE, name, machineTarget) && (!inUser || machineTarget == userTarget)) {
        const LONG machine = DeleteRunValue(HKEY_LOCAL_MACHINE, name);
        // Without a user entry the machine's was the one to remove, so its result counts;
        // otherwise a refusal there is ignored. With no entry in either place the method succeeds.
        if (!inUser) return machine == ERROR_SUCCESS;
    }
    return true;
}

// The user's entry of that name, else the machine's.
bool Win32System::AutostartTarget(const std::string& name, std::string& target) {
    // A user value that cannot be parsed still hides the machine's: the result is true with an
    // empty target.
    return ReadRunValue(HKEY_CURRENT_USER, name, target) || ReadRunValue(HKEY_LOCAL_MACHINE, name, target);
}

void Win32System::ClearUrlCache() {
    // Runs before the WinINet check, so that this cache is cleared even where WinINet is not
    // available.
    if (m_pageCacheCleaner) m_pageCacheCleaner();
    const WinInetFunctions* inet = WinInet();
    if (!inet) return;
    DWORD size = 0;
    // A probe without a buffer: the expected failure is ERROR_INSUFFICIENT_BUFFER, with size set
    // to what the first entry needs. Another error, as for an empty cache, ends the work.
    HANDLE search = inet->FindFirstUrlCacheEntryA(nullptr, nullptr, &size);
    if (search || ::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        if (search) inet->FindCloseUrlCache(search);
        return;
    }
    std::vector<std::uint8_t> buffer(size);
    auto* entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(buffer.data());
    search = inet->FindFirstUrlCacheEntryA(nullptr, entry, &size);
    if (!search) return;
    inet->DeleteUrlCacheEntryA(entry->lpszSourceUrlName);
    for (;;) {
        // The call overwrites size, so the full capacity is stated anew each time.
        size = static_cast<DWORD>(buffer.size());
        if (inet->FindNextUrlCacheEntryA(search, entry, &size)) {
            inet->DeleteUrlCacheEntryA(entry->lpszSourceUrlName);  // entries in use stay; that is fine
            continue;
        }
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
        // The entry did not fit: the buffer grows to the reported size and the loop asks for it
        // again. Resizing may move the memory, so the entry pointer is taken anew.
        buffer.resize(size);
        entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(buffer.data());
    }
    inet->FindCloseUrlCache(search);
}

ReplacementStyle Win32System::Replacement() const {
    return {ReplacementStyle::Script::Batch, "Launcher_update.bat", "Launcher_back_up.exe"};
}

// The lock the caller holds keeps the file as its contents were read, so the
// embedded signature is checked on the file itself.
bool Win32System::VerifyUpdateSignature(const std::string& path, const std::vector<std::uint8_t>&,
                                         const UpdateTrust& trust) {
    // Every Authenticode call below and in the helpers it calls follows this check.
    if (trust.publisher.empty() || !Trust()) return false;
    const std::wstring file = AnsiToWide(path);
    const std::wstring publisher = AnsiToWide(trust.publisher);
    if (file.empty() || publisher.empty()) return false;

    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof fileInfo;
    fileInfo.pcwszFilePath = file.c_str();
    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    // Keeps the verification state open after the call, because the signer's certificate is read
    // from it.
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    // This value instead of a window tells WinVerifyTrust that there is no interactive user.
    HWND noUi = static_cast<HWND>(INVALID_HANDLE_VALUE);

    const LONG status = Trust()->WinVerifyTrust(noUi, &action, &data);
    // The signer is looked at only after Windows has accepted the signature, and before the close
    // below ends the certificate's life.
    const bool trusted = status == ERROR_SUCCESS && IsTrustedSigner(data.hWVTStateData, publisher, trust.thumbprint);
    // The state is released by a second call with the same data, after a failed verification as
    // well; returning early above it would leak the state.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    Trust()->WinVerifyTrust(noUi, &action, &data);
    return trusted;
}

}  // namespace platform::win32
