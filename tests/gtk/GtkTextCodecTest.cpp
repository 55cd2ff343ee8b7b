#include "platform/gtk/GtkTextCodec.h"

#include <gtest/gtest.h>

namespace {

using platform::gtk::GtkTextCodec;

const std::string kGbkHello = "\xC4\xE3\xBA\xC3";          // 你好 in GBK
const std::string kUtf8Hello = "\xE4\xBD\xA0\xE5\xA5\xBD";  // 你好 in UTF-8

TEST(GtkTextCodecTest, SkinCodePageIsGbk) {
    GtkTextCodec codec;
    EXPECT_EQ(codec.AnsiToUtf8("ok " + kGbkHello), "ok " + kUtf8Hello);
    EXPECT_EQ(codec.Utf8ToAnsi("ok " + kUtf8Hello), "ok " + kGbkHello);
    EXPECT_EQ(codec.AnsiToUtf16(kGbkHello), u"\u4F60\u597D");
    std::string oem;
    ASSERT_TRUE(codec.Utf16ToOem(u"a\u4F60\u597D", oem));
    EXPECT_EQ(oem, "a" + kGbkHello);
    // Code page 936 has the euro sign at 0x80, which plain GBK lacks.
    EXPECT_EQ(codec.AnsiToUtf8("\x80"), "\xE2\x82\xAC");
    EXPECT_EQ(codec.AnsiToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(GtkTextCodecTest, UndecodableBytesBecomeReplacementCharacters) {
    GtkTextCodec codec;
    struct Case {
        std::string gbk;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"A\xFF" "B", u"A\uFFFDB"},
        {"\x81", u"\uFFFD"},        // a lead byte cut off at the end
        {"\x81 x", u"\uFFFD x"},    // a lead byte without a trail byte keeps what follows
        {kGbkHello + "\xC4", u"\u4F60\u597D\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gbk);
        EXPECT_EQ(codec.AnsiToUtf16(c.gbk), c.utf16);
        EXPECT_EQ(codec.AnsiToUtf8(c.gbk), GtkTextCodec::Utf16ToUtf8(c.utf16));
    }
}

TEST(GtkTextCodecTest, CharactersWithoutGbkFormBecomeQuestionMarks) {
    GtkTextCodec codec;
    EXPECT_EQ(codec.Utf8ToAnsi("a\xEA\xB0\x80" "b"), "a?b");            // a Hangul syllable
    EXPECT_EQ(codec.Utf8ToAnsi("\xF0\x9F\x98\x80" + kUtf8Hello), "?" + kGbkHello);  // outside the BMP
    EXPECT_EQ(codec.Utf8ToAnsi("\xC3(" "\xED\xA0\x80"), "?(???");       // broken and surrogate UTF-8
    std::string oem;
    ASSERT_TRUE(codec.Utf16ToOem(u"x\xD800y\uAC00", oem));               // unpaired surrogate, Hangul
    EXPECT_EQ(oem, "x?y?");
}

TEST(GtkTextCodecTest, UnicodeFormsConvertBothWays) {
    const std::u16string text = u"a\u4F60\U0001F600";
    const std::string utf8 = GtkTextCodec::Utf16ToUtf8(text);
    EXPECT_EQ(utf8, "a" "\xE4\xBD\xA0" "\xF0\x9F\x98\x80");
    EXPECT_EQ(GtkTextCodec::Utf8ToUtf16(utf8), text);
    EXPECT_EQ(GtkTextCodec::Utf16ToUtf8(u"\xDC00" "z"), "\xEF\xBF\xBD" "z");
    EXPECT_EQ(GtkTextCodec::Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong '/'
}

TEST(GtkTextCodecTest, UnknownCodePageGivesNothingAndFailsOem) {
    GtkTextCodec codec("NO-SUCH-CODE-PAGE");
    EXPECT_EQ(codec.AnsiToUtf8("abc"), "");
    std::string oem = "x";
    EXPECT_FALSE(codec.Utf16ToOem(u"abc", oem));
}

// A renamed client's name shows as it is: file names are UTF-8 here, not GBK.
TEST(GtkTextCodecTest, FileNamesAreUtf8WhateverTheSkinsCodePage) {
    GtkTextCodec codec;
    EXPECT_EQ(codec.FileNameToUtf8("游戏客户端"), "游戏客户端");
    EXPECT_EQ(codec.FileNameToUtf8("bad\xFF"), "bad\xEF\xBF\xBD");
}

}  // namespace
