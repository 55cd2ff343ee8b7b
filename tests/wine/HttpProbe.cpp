// http_probe REPORT_PATH ADDRESS...: fetches each address as a platform service
// (FetchServiceJson over WinINet, with the service time-outs) and writes one
// line per address to the report: "<milliseconds taken><TAB><status>", status
// as ServiceAnswer::Status (0 Ok, 1 internet error, 2 HTTP error, 3 not JSON).
// An address written "whole:ADDRESS" is read to its end instead, as a download
// is, and reported as "<milliseconds><TAB><bytes, -1 on an error><TAB><FNV-1a
// of the bytes, 8 hex digits>".
// run-wine-tests serves the addresses and judges the lines.
#include "platform/win32/Win32Api.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "game/PlatformService.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Http.h"

namespace {

constexpr const char* kWholePrefix = "whole:";

void ReadWhole(platform::Http& http, const std::string& address, FILE* report, DWORD started) {
    platform::HttpRequest request;
    request.url = address;
    long long bytes = -1;
    std::uint32_t hash = 2166136261u;
    if (std::unique_ptr<platform::HttpConnection> connection = http.OpenUrl(request)) {
        std::uint8_t piece[64 * 1024];
        bytes = 0;
        for (long count; (count = connection->Read(piece, sizeof piece)) != 0;) {
            if (count < 0) {
                bytes = -1;
                break;
            }
            for (long i = 0; i < count; ++i) hash = (hash ^ piece[i]) * 16777619u;
            bytes += count;
        }
    }
    std::fprintf(report, "%lu\t%lld\t%08x\n", static_cast<unsigned long>(::GetTickCount() - started), bytes,
                 static_cast<unsigned>(hash));
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int count = 0;
    LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!words || count < 2) return 2;
    FILE* report = ::_wfopen(words[1], L"wb");
    if (!report) return 2;
    platform::win32::Win32Http http;
    for (int i = 2; i < count; ++i) {
        const std::string address = platform::win32::WideToUtf8(words[i]);
        const DWORD started = ::GetTickCount();
        if (address.rfind(kWholePrefix, 0) == 0) {
            ReadWhole(http, address.substr(std::string(kWholePrefix).size()), report, started);
        } else {
            const ServiceAnswer answer = FetchServiceJson(http, address);
            std::fprintf(report, "%lu\t%d\n", static_cast<unsigned long>(::GetTickCount() - started),
                         static_cast<int>(answer.status));
        }
        std::fflush(report);
    }
    std::fclose(report);
    ::LocalFree(words);
    return 0;
}
