/*
 * Converts short GBK strings through TextCodec and compares the UTF-8 that comes out, with good
 * text, broken bytes and an unknown code page.
 */
#include "tools/skinpack/TextCodec.h"

#include <gtest/gtest.h>

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(TextCodec, GbkToUtf8) {
    struct Case { const char* what; std::string gbk; std::string utf8; };
    // The literal "a\xFF" "b" is split because a hex escape would otherwise take the b as a
    // further digit.
    const Case cases[] = {
        {"empty", "", ""},
        {"ASCII passes unchanged", "http://127.0.0.1/a?b=1;c", "http://127.0.0.1/a?b=1;c"},
        {"two-byte characters", "\xD1\xDD\xCA\xBE\xD3\xCE\xCF\xB7", "演示游戏"},
        {"mixed with ASCII", "v1.0 \xD1\xDD\xCA\xBE!", "v1.0 演示!"},
        {"an invalid byte", "a\xFF" "b", "a" + kReplacement + "b"},
        {"a lead byte with a bad trail byte keeps the trail", "\xD1 x", kReplacement + " x"},
        {"a lead byte cut at the end", "ab\xD1", "ab" + kReplacement},
        {"one replacement per bad byte", "\xFF\xFF", kReplacement + kReplacement},
        {"good text after a bad byte", "\xFF\xD1\xDD", kReplacement + "演"},
    };
    // One codec serves all rows, so a lead byte left pending by the row cut at its end would spoil
    // the next row.
    TextCodec codec;
    for (const Case& c : cases) EXPECT_EQ(codec.ToUtf8(c.gbk), c.utf8) << c.what;
}

// Longer than the converter's work buffer, and with a bad byte where a refill falls.
TEST(TextCodec, LongTextsConvertWhole) {
    std::string gbk, utf8;
    for (int i = 0; i < 700; ++i) {
        gbk += "\xD1\xDD";
        utf8 += "演";
    }
    gbk += "\xFF";
    utf8 += kReplacement;
    TextCodec codec;
    EXPECT_EQ(codec.ToUtf8(gbk), utf8);
    EXPECT_EQ(codec.ToUtf8("after"), "after");  // no state left over from the bad byte
}

TEST(TextCodec, UnknownCodePageKeepsAsciiOnly) {
    TextCodec codec("NO-SUCH-CODE-PAGE");
    // Without a converter nothing pairs the bytes, so the two bytes of one character give two
    // replacements.
    EXPECT_EQ(codec.ToUtf8("ab\xD1\xDD"), "ab" + kReplacement + kReplacement);
}

}  // namespace
