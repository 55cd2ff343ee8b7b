#include "platform/gtk/GtkTextCodec.h"

#include <iconv.h>

#include <cerrno>

namespace platform::gtk {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char kUnmappable = '?';

// Owns one iconv descriptor.
class Iconv {
public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Iconv() {
        if (Valid()) iconv_close(m_cd);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return m_cd; }
    void Reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t m_cd;
};

char32_t LittleEndian32(const unsigned char* p) {
    return static_cast<char32_t>(p[0]) | static_cast<char32_t>(p[1]) << 8 | static_cast<char32_t>(p[2]) << 16 |
           static_cast<char32_t>(p[3]) << 24;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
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
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
        out += static_cast<char16_t>(c);
    }
}

// Strict UTF-8: overlong forms, surrogates and values past U+10FFFF are
// invalid; each invalid byte becomes one U+FFFD.
std::u32string DecodeUtf8(const std::string& text) {
    std::u32string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned char b = p[i];
        std::size_t extra = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        if (b < 0x80) {
            out += b;
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            extra = 1, c = b & 0x1F, minimum = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2, c = b & 0x0F, minimum = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3, c = b & 0x07, minimum = 0x10000;
        } else {
            out += kReplacement;
            ++i;
            continue;
        }
        bool valid = i + extra < size;
        for (std::size_t k = 1; valid && k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) valid = false;
            else c = (c << 6) | (p[i + k] & 0x3F);
        }
        if (valid && (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))) valid = false;
        if (!valid) {
            out += kReplacement;
            ++i;
            continue;
        }
        out += c;
        i += extra + 1;
    }
    return out;
}

std::u32string DecodeUtf16(const std::u16string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            out += 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else {
            out += c;  // an unpaired surrogate stays: each target decides what it becomes
        }
    }
    return out;
}

}  // namespace

bool GtkTextCodec::Decode(const std::string& narrow, std::u32string& codePoints) const {
    codePoints.clear();
    Iconv cd("UTF-32LE", m_codePage.c_str());
    if (!cd.Valid()) return false;
    char* in = const_cast<char*>(narrow.data());  // iconv's prototype; the input is not written
    std::size_t inLeft = narrow.size();
    while (inLeft > 0) {
        unsigned char buffer[4096];
        char* out = reinterpret_cast<char*>(buffer);
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(cd.Get(), &in, &inLeft, &out, &outLeft);
        const int error = errno;
        const std::size_t produced = sizeof buffer - outLeft;
        for (std::size_t k = 0; k + 4 <= produced; k += 4) codePoints += LittleEndian32(buffer + k);
        if (result != static_cast<std::size_t>(-1) || error == E2BIG) continue;
        codePoints += kReplacement;
        if (error != EILSEQ) break;  // a sequence cut off at the end, or worse
        ++in;
        --inLeft;
        cd.Reset();
    }
    return true;
}

bool GtkTextCodec::Encode(const std::u32string& codePoints, std::string& narrow) const {
    narrow.clear();
    Iconv cd(m_codePage.c_str(), "UTF-32LE");
    if (!cd.Valid()) return false;
    std::string input;
    input.reserve(codePoints.size() * 4);
    for (const char32_t c : codePoints) {
        for (int shift = 0; shift < 32; shift += 8) input += static_cast<char>((c >> shift) & 0xFF);
    }
    char* in = input.data();
    std::size_t inLeft = input.size();
    while (inLeft > 0) {
        char buffer[4096];
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(cd.Get(), &in, &inLeft, &out, &outLeft);
        const int error = errno;
        narrow.append(buffer, sizeof buffer - outLeft);
        if (result != static_cast<std::size_t>(-1) || error == E2BIG) continue;
        if (error != EILSEQ || inLeft < 4) break;
        narrow += kUnmappable;
        in += 4;
        inLeft -= 4;
        cd.Reset();
    }
    return true;
}

std::string GtkTextCodec::AnsiToUtf8(const std::string& ansi) {
    std::u32string codePoints;
    Decode(ansi, codePoints);
    std::string out;
    for (const char32_t c : codePoints) AppendUtf8(out, c);
    return out;
}

std::string GtkTextCodec::Utf8ToAnsi(const std::string& utf8) {
    std::u32string codePoints = DecodeUtf8(utf8);
    // U+FFFD has no GBK form either; it becomes '?' like any stranger.
    std::string out;
    Encode(codePoints, out);
    return out;
}

bool GtkTextCodec::Utf16ToOem(const std::u16string& text, std::string& oem) {
    return Encode(DecodeUtf16(text), oem);
}

std::u16string GtkTextCodec::AnsiToUtf16(const std::string& ansi) {
    std::u32string codePoints;
    Decode(ansi, codePoints);
    std::u16string out;
    for (const char32_t c : codePoints) AppendUtf16(out, c);
    return out;
}

std::string GtkTextCodec::Utf16ToUtf8(const std::u16string& text) {
    std::string out;
    for (char32_t c : DecodeUtf16(text)) AppendUtf8(out, c >= 0xD800 && c < 0xE000 ? kReplacement : c);
    return out;
}

std::u16string GtkTextCodec::Utf8ToUtf16(const std::string& text) {
    std::u16string out;
    for (const char32_t c : DecodeUtf8(text)) AppendUtf16(out, c);
    return out;
}

}  // namespace platform::gtk
