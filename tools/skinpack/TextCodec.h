#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

// Converts skin texts from the skin's code page (GBK by default) to UTF-8.
// Bytes that do not convert become U+FFFD, one per byte, so every text comes out
// as valid UTF-8.
class TextCodec {
public:
    explicit TextCodec(const char* codePage = "GBK");
    ~TextCodec();
    TextCodec(const TextCodec&) = delete;
    TextCodec& operator=(const TextCodec&) = delete;

    // unconverted, when given, receives the number of bytes that became U+FFFD.
    std::string ToUtf8(std::string_view text, std::size_t* unconverted = nullptr);

private:
    bool Usable() const { return m_converter != reinterpret_cast<iconv_t>(-1); }
    std::string AsciiOnly(std::string_view text, std::size_t* unconverted) const;

    iconv_t m_converter;
};
