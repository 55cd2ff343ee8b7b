#pragma once

#include "platform/System.h"

namespace fake {

// The fake's code pages are UTF-8 itself, so texts stay readable in tests.
class FakeTextCodec : public platform::TextCodec {
public:
    std::string AnsiToUtf8(const std::string& ansi) override { return ansi; }
    std::string Utf8ToAnsi(const std::string& utf8) override { return utf8; }
    bool Utf16ToOem(const std::u16string& text, std::string& oem) override;
    std::u16string AnsiToUtf16(const std::string& ansi) override;
    std::string FileNameToUtf8(const std::string& name) override { return name; }
};

std::u16string U16(const std::string& utf8);

}  // namespace fake
