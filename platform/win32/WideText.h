#pragma once

#include "platform/win32/Win32Api.h"

#include <string>

// Conversions between the narrow texts of the program and the UTF-16 that the
// Windows API takes. Unconvertible input gives an empty result.
namespace platform::win32 {

std::wstring ToWide(const std::string& text, UINT codePage);
std::string FromWide(const std::wstring& text, UINT codePage);

// The skin's texts are in the system's ANSI code page.
inline std::wstring AnsiToWide(const std::string& text) { return ToWide(text, CP_ACP); }
inline std::string WideToAnsi(const std::wstring& text) { return FromWide(text, CP_ACP); }
inline std::wstring Utf8ToWide(const std::string& text) { return ToWide(text, CP_UTF8); }
inline std::string WideToUtf8(const std::wstring& text) { return FromWide(text, CP_UTF8); }
// A text a COM call handed out (CoTaskMemAlloc), as UTF-8; frees it. Null: empty.
std::string TakeCoTaskText(wchar_t* text);

// char16_t and wchar_t are both UTF-16 on Windows.
inline std::wstring FromU16(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }
inline std::u16string ToU16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace platform::win32
