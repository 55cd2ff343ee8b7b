#include "tools/skinpack/TextCodec.h"

#include <cerrno>

namespace {
constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8
}  // namespace

TextCodec::TextCodec(const char* codePage) : m_converter(iconv_open("UTF-8", codePage)) {}

TextCodec::~TextCodec() {
    if (Usable()) iconv_close(m_converter);
}

std::string TextCodec::ToUtf8(std::string_view text, std::size_t* unconverted) {
    if (unconverted) *unconverted = 0;
    if (!Usable()) return AsciiOnly(text, unconverted);
    std::string input(text);  // iconv wants a mutable input pointer
    char* in = input.data();
    std::size_t inLeft = input.size();
    std::string output;
    output.reserve(input.size() * 3 / 2);
    iconv(m_converter, nullptr, nullptr, nullptr, nullptr);
    char buffer[512];
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(m_converter, &in, &inLeft, &out, &outLeft);
        output.append(buffer, static_cast<std::size_t>(out - buffer));
        if (result != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
        // EILSEQ (invalid sequence) or EINVAL (cut at the end): replace one byte, go on.
        output += kReplacement;
        if (unconverted) ++*unconverted;
        ++in;
        --inLeft;
        iconv(m_converter, nullptr, nullptr, nullptr, nullptr);
    }
    return output;
}

// Without a converter only ASCII can be trusted to mean the same in both code pages.
std::string TextCodec::AsciiOnly(std::string_view text, std::size_t* unconverted) const {
    std::string output;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x80) {
            output += c;
            continue;
        }
        output += kReplacement;
        if (unconverted) ++*unconverted;
    }
    return output;
}
