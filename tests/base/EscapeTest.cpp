#include "base/Escape.h"

#include <gtest/gtest.h>

namespace {

TEST(PercentEncode, KeepsOnlyUnreservedCharacters) {
    struct Case { std::string text, expected; };
    const Case cases[] = {
        {"AZaz09-_.~", "AZaz09-_.~"},
        {"a b&c=d", "a%20b%26c%3Dd"},
        {std::string("\x00\xff/", 3), "%00%FF%2F"},
        {"\xce\xd2", "%CE%D2"},  // GBK bytes stay bytes
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PercentEncode(c.text), c.expected) << c.text;
}

TEST(UnescapeBytes, UndoesEscapeBytesAndKeepsWhatIsNoEscape) {
    const auto printable = [](unsigned char byte) { return byte > 0x20 && byte < 0x7F && byte != '\\'; };
    const std::string all = [] {
        std::string bytes;
        for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
        return bytes;
    }();
    EXPECT_EQ(UnescapeBytes(EscapeBytes(all, "\\x", printable), "\\x"), all);

    struct Case { const char* text; const char* expected; };
    const Case cases[] = {
        {"C:\\new", "C:\\new"},       // a stray backslash stays
        {"\\x4", "\\x4"},             // cut short at the end
        {"\\xZZ\\x41", "\\xZZA"},     // not hex, then an escape
        {"%41%4a", "%41%4a"},         // another prefix is plain text
    };
    for (const Case& c : cases) EXPECT_EQ(UnescapeBytes(c.text, "\\x"), c.expected) << c.text;
}

}  // namespace
