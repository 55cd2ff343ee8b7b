#include "fake/FakeTextCodec.h"

#include "base/Unicode.h"

namespace fake {

std::u16string U16(const std::string& utf8) { return Utf8ToUtf16(utf8); }

// Like a real code page, a character without a form becomes the replacement.
bool FakeTextCodec::Utf16ToOem(const std::u16string& text, std::string& oem) {
    oem = Utf16ToUtf8(text);
    return true;
}

std::u16string FakeTextCodec::AnsiToUtf16(const std::string& ansi) { return U16(ansi); }

}  // namespace fake
