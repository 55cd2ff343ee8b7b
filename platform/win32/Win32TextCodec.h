#pragma once

#include "platform/System.h"

namespace platform::win32 {

// The system's own code pages: ANSI (CP_ACP) for the skin's texts, OEM
// (CP_OEMCP) for texts that come from pages.
class Win32TextCodec : public platform::TextCodec {
public:
    std::string AnsiToUtf8(const std::string& ansi) override;
    std::string Utf8ToAnsi(const std::string& utf8) override;
    bool Utf16ToOem(const std::u16string& text, std::string& oem) override;
    std::u16string AnsiToUtf16(const std::string& ansi) override;
    std::string FileNameToUtf8(const std::string& name) override { return AnsiToUtf8(name); }
};

}  // namespace platform::win32
