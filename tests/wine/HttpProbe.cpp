// http_probe REPORT_PATH ADDRESS...: fetches each address as a platform service
// (FetchServiceJson over WinINet, with the service time-outs) and writes one
// line per address to the report: "<milliseconds taken><TAB><status>", status
// as ServiceAnswer::Status (0 Ok, 1 internet error, 2 HTTP error, 3 not JSON).
// run-wine-tests serves the addresses and judges the lines.
#include "platform/win32/Win32Api.h"

#include <cstdio>
#include <string>

#include "game/PlatformService.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Http.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int count = 0;
    LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!words || count < 2) return 2;
    FILE* report = ::_wfopen(words[1], L"wb");
    if (!report) return 2;
    platform::win32::Win32Http http;
    for (int i = 2; i < count; ++i) {
        const DWORD started = ::GetTickCount();
        const ServiceAnswer answer = FetchServiceJson(http, platform::win32::WideToUtf8(words[i]));
        std::fprintf(report, "%lu\t%d\n", static_cast<unsigned long>(::GetTickCount() - started),
                     static_cast<int>(answer.status));
        std::fflush(report);
    }
    std::fclose(report);
    ::LocalFree(words);
    return 0;
}
