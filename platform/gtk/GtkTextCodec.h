#pragma once

#include <string>

#include "platform/System.h"

namespace platform::gtk {

// Code-page conversions with iconv. The skin's code page serves as both the
// "ANSI" and the "OEM" page (GBK, CP936, unless told otherwise). Nothing fails
// on bad input: undecodable bytes become U+FFFD, characters the code page
// lacks become '?', as Windows' own conversions do by default.
class GtkTextCodec : public platform::TextCodec {
public:
    explicit GtkTextCodec(std::string codePage = "CP936") : m_codePage(std::move(codePage)) {}

    std::string AnsiToUtf8(const std::string& ansi) override;
    std::string FileNameToUtf8(const std::string& name) override;
    std::string Utf8ToAnsi(const std::string& utf8) override;
    // Unrepresentable characters pass on as '?'; false only when the code page
    // itself is unavailable.
    bool Utf16ToOem(const std::u16string& text, std::string& oem) override;
    std::u16string AnsiToUtf16(const std::string& ansi) override;

    // The UTF-8 text of UTF-16 (unpaired surrogates become U+FFFD) and back
    // (invalid sequences become U+FFFD).
    static std::string Utf16ToUtf8(const std::u16string& text);
    static std::u16string Utf8ToUtf16(const std::string& text);

private:
    bool Decode(const std::string& narrow, std::u32string& codePoints) const;
    bool Encode(const std::u32string& codePoints, std::string& narrow) const;

    std::string m_codePage;
};

}  // namespace platform::gtk
