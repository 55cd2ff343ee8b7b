#pragma once

#include "platform/win32/Win32Api.h"

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

namespace platform::win32 {

// The program imports only known DLLs (the system maps those from its own
// folder whatever lies beside the program); every other system library is
// loaded here, from the system folder only, on first use. A DLL of the same
// name planted beside the program or in the current folder is never loaded.

// Limits where later loads look to the system folder; the first step of the
// UI thread's session, before anything loads a library.
void LoadLibrariesFromSystemOnly();

// A library of the system folder (and its own imports from there); null when
// it cannot be loaded.
HMODULE LoadSystemLibrary(const wchar_t* fileName);

// The WinINet functions the program calls. Null when wininet.dll or one of
// them is missing: the caller fails as a failed request would. Any thread.
struct WinInetFunctions {
    decltype(&::InternetOpenA) InternetOpenA;
    decltype(&::InternetConnectA) InternetConnectA;
    decltype(&::InternetCrackUrlA) InternetCrackUrlA;
    decltype(&::InternetSetOptionA) InternetSetOptionA;
    decltype(&::InternetSetStatusCallbackA) InternetSetStatusCallbackA;
    decltype(&::InternetQueryDataAvailable) InternetQueryDataAvailable;
    decltype(&::InternetReadFile) InternetReadFile;
    decltype(&::InternetCloseHandle) InternetCloseHandle;
    decltype(&::HttpOpenRequestA) HttpOpenRequestA;
    decltype(&::HttpSendRequestA) HttpSendRequestA;
    decltype(&::HttpQueryInfoA) HttpQueryInfoA;
    decltype(&::FindFirstUrlCacheEntryA) FindFirstUrlCacheEntryA;
    decltype(&::FindNextUrlCacheEntryA) FindNextUrlCacheEntryA;
    decltype(&::FindCloseUrlCache) FindCloseUrlCache;
    decltype(&::DeleteUrlCacheEntryA) DeleteUrlCacheEntryA;
};
const WinInetFunctions* WinInet();

// Authenticode's functions (wintrust.dll and crypt32.dll); null when one is
// missing: no update is then trusted. Any thread.
struct TrustFunctions {
    decltype(&::WinVerifyTrust) WinVerifyTrust;
    decltype(&::WTHelperProvDataFromStateData) WTHelperProvDataFromStateData;
    decltype(&::WTHelperGetProvSignerFromChain) WTHelperGetProvSignerFromChain;
    decltype(&::WTHelperGetProvCertFromChain) WTHelperGetProvCertFromChain;
    decltype(&::CertGetNameStringW) CertGetNameStringW;
    decltype(&::CertGetCertificateContextProperty) CertGetCertificateContextProperty;
};
const TrustFunctions* Trust();

}  // namespace platform::win32
