/*
 * Turns bytes into a prefix plus two hex digits and back. The round trip holds only if the keep
 * rule refuses the prefix's first character; PercentEncode does, so "%" becomes "%25".
 */
#include "base/Escape.h"

#include <cstring>

std::string EscapeBytes(const std::string& text, const char* prefix, KeepByte keep) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could give a negative
        // index into kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (keep(byte)) {
            out += c;
        } else {
            out += prefix;
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string UnescapeBytes(const std::string& text, const char* prefix) {
    const std::size_t prefixLength = std::strlen(prefix);
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // The length is checked before the digits are read, so a cut-off "%4" at the end is copied
        // as it stands.
        const bool escaped = prefixLength > 0 && text.compare(i, prefixLength, prefix) == 0 &&
                             i + prefixLength + 2 <= text.size() && HexDigitValue(text[i + prefixLength]) >= 0 &&
                             HexDigitValue(text[i + prefixLength + 1]) >= 0;
        if (escaped) {
            out += static_cast<char>(HexDigitValue(text[i + prefixLength]) * 16 +
                                     HexDigitValue(text[i + prefixLength + 1]));
            // Decoded bytes are not scanned again: "%2541" gives "%41", not "A".
            i += prefixLength + 2;
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string PercentEncode(const std::string& text) {
    return EscapeBytes(text, "%", [](unsigned char byte) {
        return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
               byte == '-' || byte == '_' || byte == '.' || byte == '~';
    });
}
