#pragma once

#include <cstddef>
#include <string>

// Conversions between UTF-8, UTF-16 and code points, shared by every place that
// meets page and service texts. Malformed input never fails: it becomes U+FFFD.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c);
void AppendUtf16(std::u16string& out, char32_t c);

// Strict UTF-8: overlong forms, surrogates and values past U+10FFFF are invalid;
// each invalid byte becomes one U+FFFD.
std::u32string DecodeUtf8(const std::string& text);
// The strict UTF-8 sequence starting at byte i: its length, with its code point
// in c; 0 for an invalid byte (or i at the end).
std::size_t DecodeUtf8At(const std::string& text, std::size_t i, char32_t& c);
// Surrogate pairs are joined; an unpaired surrogate is kept for the caller to judge.
std::u32string DecodeUtf16(const std::u16string& text);

std::u16string Utf8ToUtf16(const std::string& text);
// An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const std::u16string& text);
