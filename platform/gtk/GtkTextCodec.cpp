/*
 * Converts between a code page and Unicode, with UTF-32 code points as the middle form. Decode and
 * Encode drive iconv through a fixed buffer and step over whatever it refuses, putting a
 * substitute in its place; the public methods join them to the UTF-8 and UTF-16 helpers. Each
 * conversion opens its own descriptor, so no conversion state passes from one call to the next.
 */
#include "platform/gtk/GtkTextCodec.h"

#include <iconv.h>

#include <cerrno>

#include "base/Unicode.h"

namespace platform::gtk {

namespace {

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
    // iconv_open reports failure as -1 cast to a pointer, not as null.
    bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return m_cd; }
    // Puts the descriptor back in its initial shift state, so that a refused sequence does not
    // affect what follows.
    void Reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t m_cd;
};

char32_t LittleEndian32(const unsigned char* p) {
    return static_cast<char32_t>(p[0]) | static_cast<char32_t>(p[1]) << 8 | static_cast<char32_t>(p[2]) << 16 |
           static_cast<char32_t>(p[3]) << 24;
}

}  // namespace

bool GtkTextCodec::Decode(const std::string& narrow, std::u32string& codePoints) const {
    codePoints.clear();
    // The byte order is named because plain UTF-32 may put a byte order mark before the text.
    Iconv cd("UTF-32LE", m_codePage.c_str());
    if (!cd.Valid()) return false;
    char* in = const_cast<char*>(narrow.data());  // iconv's prototype; the input is not written
    std::size_t inLeft = narrow.size();
    while (inLeft > 0) {
        unsigned char buffer[4096];
        char* out = reinterpret_cast<char*>(buffer);
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(cd.Get(), &in, &inLeft, &out, &outLeft);
        // Saved at once: appending to the string below may allocate and change errno.
        const int error = errno;
        const std::size_t produced = sizeof buffer - outLeft;
        for (std::size_t k = 0; k + 4 <= produced; k += 4) codePoints += LittleEndian32(buffer + k);
        // E2BIG only means that the buffer is full. iconv has moved in and inLeft past what it
        // converted, so the next pass goes on from there.
        if (result != static_cast<std::size_t>(-1) || error == E2BIG) continue;
        codePoints += kReplacementCharacter;
        if (error != EILSEQ) break;  // a sequence cut off at the end, or worse
        // Skips one byte and tries again, so a bad byte between A and B gives A, U+FFFD, B.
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
        // Lowest byte first, to match UTF-32LE whatever the machine's order: U+4E2D becomes 2D 4E
        // 00 00.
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
        // iconv stops at the start of the character it cannot convert, so one whole unit of four
        // bytes is replaced and skipped.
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
    // The result can be ignored: Decode clears its output first, so an unavailable code page gives
    // an empty string.
    Decode(ansi, codePoints);
    std::string out;
    for (const char32_t c : codePoints) AppendUtf8(out, c);
    return out;
}

// Bytes that are not UTF-8 in a file name become U+FFFD.
std::string GtkTextCodec::FileNameToUtf8(const std::string& name) {
    std::string out;
    for (const char32_t c : DecodeUtf8(name)) AppendUtf8(out, c);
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
    // Unlike the other conversions, this one passes on whether the code page could be opened.
    return Encode(DecodeUtf16(text), oem);
}

std::u16string GtkTextCodec::AnsiToUtf16(const std::string& ansi) {
    std::u32string codePoints;
    Decode(ansi, codePoints);
    std::u16string out;
    for (const char32_t c : codePoints) AppendUtf16(out, c);
    return out;
}

// The leading :: selects the global function; without it the method would call itself without end.
std::string GtkTextCodec::Utf16ToUtf8(const std::u16string& text) { return ::Utf16ToUtf8(text); }

std::u16string GtkTextCodec::Utf8ToUtf16(const std::string& text) { return ::Utf8ToUtf16(text); }

}  // namespace platform::gtk
