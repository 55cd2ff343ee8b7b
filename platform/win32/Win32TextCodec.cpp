/*
 * Converts text between the system's code pages, UTF-8 and UTF-16, with a wide string in the
 * middle of each conversion. Only the OEM direction reports characters it cannot represent.
 */
#include "platform/win32/Win32TextCodec.h"

#include <climits>

#include "platform/win32/WideText.h"

namespace platform::win32 {

std::string Win32TextCodec::AnsiToUtf8(const std::string& ansi) { return WideToUtf8(AnsiToWide(ansi)); }

std::string Win32TextCodec::Utf8ToAnsi(const std::string& utf8) { return WideToAnsi(Utf8ToWide(utf8)); }

bool Win32TextCodec::Utf16ToOem(const std::u16string& text, std::string& oem) {
    oem.clear();
    if (text.empty()) return true;
    if (text.size() > INT_MAX) return false;
    const std::wstring wide = FromU16(text);
    const int length = static_cast<int>(wide.size());
    // No best-fit look-alikes: a character without an OEM form is a failure.
    BOOL usedDefault = FALSE;
    // Measures first. The explicit length leaves out a terminator, so the result is the exact
    // string size; the second call must use the same flags and input.
    const int needed = ::WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, wide.data(), length, nullptr, 0,
                                             nullptr, &usedDefault);
    if (needed <= 0 || usedDefault) return false;
    std::string out(static_cast<std::size_t>(needed), '\0');
    ::WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, wide.data(), length, &out[0], needed, nullptr,
                          &usedDefault);
    if (usedDefault) return false;
    // Assigned only on success; after a failure oem is empty, not half converted.
    oem = std::move(out);
    return true;
}

std::u16string Win32TextCodec::AnsiToUtf16(const std::string& ansi) { return ToU16(AnsiToWide(ansi)); }

}  // namespace platform::win32
