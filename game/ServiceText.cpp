/*
 * Brings UTF-8 text into the OEM code page by way of UTF-16, refusing what exceeds the limits, and
 * tells web addresses by their leading scheme alone.
 */
#include "game/ServiceText.h"

#include <cctype>

#include "base/Unicode.h"

bool ServiceTextToOem(platform::TextCodec& codec, const std::string& utf8, std::string& oem, std::size_t maxBytes) {
    oem.clear();
    // A field ends at its first NUL: "http://a\0.b" would be checked whole but kept as "http://a".
    if (utf8.find('\0') != std::string::npos) return false;
    const std::u16string wide = Utf8ToUtf16(utf8);
    if (wide.size() > ServiceText::kMaxUnits) return false;
    std::string converted;
    if (!codec.Utf16ToOem(wide, converted) || converted.size() > maxBytes) return false;
    // Assigned only after both checks, so a refused text leaves the empty string set at the start.
    oem = std::move(converted);
    return true;
}

bool IsWebAddress(const std::string& text) {
    for (const char* scheme : {"http://", "https://"}) {
        const std::string prefix(scheme);
        if (text.size() < prefix.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < prefix.size() && same; ++i) {
            // Without the cast, a byte above 0x7F could reach tolower as a negative value, which
            // is undefined.
            same = std::tolower(static_cast<unsigned char>(text[i])) == prefix[i];
        }
        if (same) return true;
    }
    return false;
}
