/*
 * Converts between UTF-8, UTF-16 and code points. The whole-text conversions go through UTF-32:
 * one function decodes, then an Append function writes each code point in the target form.
 * DecodeUtf8At holds the UTF-8 validity rules, and its caller decides what stands in for a bad
 * byte.
 */
#include "base/Unicode.h"

// Takes c unchecked: a surrogate would come out as three bytes that DecodeUtf8At rejects, so
// Utf16ToUtf8 replaces those first.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC splits into 4, 6 and 6 bits and gives E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t c) {
    if (c >= 0x10000) {
        // Leaves 20 bits, ten for each half: U+1F600 becomes 0xF600, then D83D and DE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
        out += static_cast<char16_t>(c);
    }
}

std::size_t DecodeUtf8At(const std::string& text, std::size_t i, char32_t& c) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    if (i >= size) return 0;
    const unsigned char b = p[i];
    std::size_t extra = 0;
    char32_t minimum = 0;
    if (b < 0x80) {
        c = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        // Leads C0 and C1 could only start overlong ASCII, so they fall through to the 0 below.
        // minimum is the smallest code point that needs this length.
        extra = 1, c = b & 0x1F, minimum = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        extra = 2, c = b & 0x0F, minimum = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        extra = 3, c = b & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // The last byte needed is at i + extra; a sequence cut off by the end is invalid.
    if (i + extra >= size) return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        if ((p[i + k] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (p[i + k] & 0x3F);
    }
    // E0 80 80 decodes to 0, under its minimum 0x800; ED A0 80 decodes to the surrogate U+D800. On
    // a return of 0, c may hold a partial value.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return 0;
    return extra + 1;
}

std::u32string DecodeUtf8(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t length = DecodeUtf8At(text, i, c);
        out += length ? c : kReplacementCharacter;
        // Skipping just one byte lets decoding resume at the next: C3 41 gives U+FFFD, then "A".
        i += length ? length : 1;
    }
    return out;
}

std::u32string DecodeUtf16(const std::u16string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // ++i consumes the low half; the loop's own step then passes the pair.
            out += 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else {
            out += c;
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(const std::string& text) {
    std::u16string out;
    for (const char32_t c : DecodeUtf8(text)) AppendUtf16(out, c);
    return out;
}

std::string Utf16ToUtf8(const std::u16string& text) {
    std::string out;
    for (const char32_t c : DecodeUtf16(text)) AppendUtf8(out, c >= 0xD800 && c < 0xE000 ? kReplacementCharacter : c);
    return out;
}
