/*
 * Compares the batch text that BuildReplacementBatch makes for a program and its download, and
 * checks what it refuses.
 */
#include "update/ReplacementScript.h"

#include <gtest/gtest.h>

namespace {

TEST(ReplacementBatch, MatchesTheDocumentedExampleByteForByte) {
    std::string batch;
    ASSERT_TRUE(BuildReplacementBatch("C:\\Games\\X\\Launcher.exe", "C:\\Games\\X\\4093125Launcher.exe", batch));
    EXPECT_EQ(batch,
              "@ping 127.0.0.1 -n 2 -w 1000 > nul \r\n"
              "rename \"C:\\\\Games\\\\X\\\\Launcher.exe\" \"Launcher_back_up.exe\"\r\n"
              "rename  \"C:\\\\Games\\\\X\\\\4093125Launcher.exe\" \"Launcher.exe\"\r\n"
              "\"C:\\\\Games\\\\X\\\\Launcher.exe\"\r\n");
}

TEST(ReplacementBatch, PathsWithBatchMetacharactersStayQuotedAndLiteral) {
    std::string batch;
    ASSERT_TRUE(BuildReplacementBatch("C:\\My Games (x86)\\A&B ^!\\100%\\L.exe", "C:\\T\\1L.exe", batch));
    // A percent sign is doubled because a batch file would otherwise read it as a variable. The
    // backup name is fixed, even for L.exe.
    EXPECT_NE(batch.find("rename \"C:\\\\My Games (x86)\\\\A&B ^!\\\\100%%\\\\L.exe\" \"Launcher_back_up.exe\""),
              std::string::npos);
    EXPECT_NE(batch.find("\"L.exe\"\r\n"), std::string::npos);
}

TEST(ReplacementBatch, RefusesPathsItCannotQuote) {
    // A double quote would end the quoting early and a line break would end the command. On
    // refusal the output string keeps its old content.
    std::string batch = "untouched";
    EXPECT_FALSE(BuildReplacementBatch("C:\\a\"b\\L.exe", "C:\\T\\1L.exe", batch));
    EXPECT_FALSE(BuildReplacementBatch("C:\\a\\L.exe", "C:\\T\\1\r\nL.exe", batch));
    EXPECT_FALSE(BuildReplacementBatch("", "C:\\T\\1L.exe", batch));
    EXPECT_EQ(batch, "untouched");
}

}  // namespace
