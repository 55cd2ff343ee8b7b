#include "platform/win32/WideText.h"

#include <objbase.h>

#include <climits>

namespace platform::win32 {

std::wstring ToWide(const std::string& text, UINT codePage) {
    // The API takes its length as an int and rejects zero, so both cases end here, before the
    // cast.
    if (text.empty() || text.size() > INT_MAX) return std::wstring();
    const int length = static_cast<int>(text.size());
    // The explicit length keeps embedded zeros and leaves a terminator out of the count.
    const int needed = ::MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    if (needed <= 0) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), length, &wide[0], needed);
    return wide;
}

std::string FromWide(const std::wstring& text, UINT codePage) {
    if (text.empty() || text.size() > INT_MAX) return std::string();
    const int length = static_cast<int>(text.size());
    const int needed = ::WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return std::string();
    std::string narrow(static_cast<std::size_t>(needed), '\0');
    ::WideCharToMultiByte(codePage, 0, text.data(), length, &narrow[0], needed, nullptr, nullptr);
    return narrow;
}

std::string TakeCoTaskText(wchar_t* text) {
    if (!text) return std::string();
    std::string utf8 = WideToUtf8(text);
    ::CoTaskMemFree(text);
    return utf8;
}

}  // namespace platform::win32
