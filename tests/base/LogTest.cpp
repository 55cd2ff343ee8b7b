#include "base/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = fs::temp_directory_path() / ("log-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string PathOf(const std::string& name) const { return (m_folder / name).string(); }

    static std::vector<std::string> Lines(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fs::path m_folder;
};

TEST_F(LogTest, LinesWrittenBeforeTheFileIsKnownReachItInOrder) {
    Log log;
    log.Write("start", "one");
    log.Write("start", "two");
    ASSERT_TRUE(log.Open(PathOf("game.log")));
    log.Write("page", "three");
    const auto lines = Lines(PathOf("game.log"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find(" [start] one"), std::string::npos) << lines[0];
    EXPECT_NE(lines[2].find(" [page] three"), std::string::npos) << lines[2];
    // "2026-12-14 18:05:01.123 4711 [": the local time, then the process.
    EXPECT_EQ(lines[0][4], '-');
    EXPECT_EQ(lines[0][19], '.');
    EXPECT_EQ(lines[0].substr(24, lines[0].find(" [") - 24), std::to_string(getpid()));
}

TEST_F(LogTest, WaitingLinesAreBoundedAndAFolderThatIsNoneKeepsThemWaiting) {
    Log log;
    for (std::size_t n = 0; n < Log::kMaxWaitingLines + 10; ++n) log.Write("start", "line " + std::to_string(n));
    EXPECT_FALSE(log.Open(PathOf("missing/game.log")));
    ASSERT_TRUE(log.Open(PathOf("game.log")));
    const auto lines = Lines(PathOf("game.log"));
    ASSERT_EQ(lines.size(), Log::kMaxWaitingLines);
    EXPECT_NE(lines.front().find("line 10"), std::string::npos);
}

TEST_F(LogTest, OutsideTextStaysOneLineOfBoundedLength) {
    Log log;
    ASSERT_TRUE(log.Open(PathOf("game.log")));
    log.Write("page", "evil\nfake line\r\x1b[31m");
    log.Write("page", std::string(10 * Log::kMaxLineBytes, 'x'));
    const auto lines = Lines(PathOf("game.log"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("evil\\u{A}fake line\\u{D}\\u{1B}[31m"), std::string::npos) << lines[0];
    EXPECT_LT(lines[1].size(), Log::kMaxLineBytes + 64);
}

TEST_F(LogTest, AFullFileBecomesTheOldOneAndWritingGoesOn) {
    Log log;
    ASSERT_TRUE(log.Open(PathOf("game.log"), 1000));
    for (int n = 0; n < 60; ++n) log.Write("service", "request " + std::to_string(n));
    EXPECT_LE(fs::file_size(PathOf("game.log")), 1000u);
    EXPECT_LE(fs::file_size(PathOf("game.log.1")), 1000u);
    const auto lines = Lines(PathOf("game.log"));
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("request 59"), std::string::npos);
    EXPECT_FALSE(fs::exists(PathOf("game.log.2")));
}

TEST_F(LogTest, AnExistingLogIsContinuedAndCountsTowardsItsSize) {
    {
        std::ofstream old(PathOf("game.log"), std::ios::binary);
        old << std::string(990, 'o') << '\n';
    }
    Log log;
    ASSERT_TRUE(log.Open(PathOf("game.log"), 1000));
    log.Write("start", "next run");
    EXPECT_TRUE(fs::exists(PathOf("game.log.1")));
    EXPECT_EQ(Lines(PathOf("game.log")).size(), 1u);
}

TEST_F(LogTest, ThreadsWritingAtOnceLeaveWholeLines) {
    Log log;
    ASSERT_TRUE(log.Open(PathOf("game.log")));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&log, t] {
            for (int n = 0; n < 200; ++n) log.Write("worker", std::to_string(t) + ":" + std::string(50, 'a' + t));
        });
    }
    for (std::thread& thread : threads) thread.join();
    const auto lines = Lines(PathOf("game.log"));
    ASSERT_EQ(lines.size(), 800u);
    for (const std::string& line : lines) {
        const std::size_t colon = line.rfind(':');
        ASSERT_NE(colon, std::string::npos);
        EXPECT_EQ(line.substr(colon + 1), std::string(50, line[colon - 1] - '0' + 'a')) << line;
    }
}

// Texts from the version file and from pages reach the log and the terminal:
// nothing in them may break a line, hide itself or reorder what is shown.
TEST(LoggableText, EscapesControlsSeparatorsBidiAndInvalidBytes) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain ascii ~", "plain ascii ~"},
        {"\xe6\xb8\xb8\xe6\x88\x8f \xe7\x89\x88\xe6\x9c\xac", "\xe6\xb8\xb8\xe6\x88\x8f \xe7\x89\x88\xe6\x9c\xac"},  // Chinese stays
        {"\xe3\x80\x80\xc2\xa0\xef\xbf\xbd\xf0\x9f\x8e\xae", "\xe3\x80\x80\xc2\xa0\xef\xbf\xbd\xf0\x9f\x8e\xae"},  // wide spaces, U+FFFD, emoji
        {std::string("a\0b\tc\x7f", 6), "a\\u{0}b\\u{9}c\\u{7F}"},
        {"1.0\r\n2.0", "1.0\\u{D}\\u{A}2.0"},
        {"\xc2\x85next \xc2\x9b" "31m \xc2\x80 \xc2\x9f", "\\u{85}next \\u{9B}31m \\u{80} \\u{9F}"},  // C1
        {"a\xe2\x80\xa8" "b\xe2\x80\xa9" "c", "a\\u{2028}b\\u{2029}c"},
        {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x80\xae", "\\u{202A}\\u{202B}\\u{202C}\\u{202D}\\u{202E}"},
        {"\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", "\\u{2066}\\u{2067}\\u{2068}\\u{2069}"},
        {"\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "\\u{200E}\\u{200F}\\u{61C}"},
        {"\xe2\x80\xad\xe2\x81\xa5", "\\u{202D}\xe2\x81\xa5"},  // U+2065 is unassigned, not a control
        {"gbk \xd6\xd0\xce\xc4", "gbk \\xD6\\xD0\\xCE\\xC4"},  // bytes that are no UTF-8
        {"\xff\xfe\xc0\xaf\xed\xa0\x80", "\\xFF\\xFE\\xC0\\xAF\\xED\\xA0\\x80"},  // overlong, surrogate
        {"cut \xe6\xb8", "cut \\xE6\\xB8"},
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(LoggableText(c.text), c.shown) << c.text;
}

TEST(LoggableText, IsCutBetweenCharactersAndEscapes) {
    const struct {
        std::string text;
        std::size_t maxBytes;
        std::string shown;
    } cases[] = {
        {"abcdef", 4, "abcd"},
        {"ab\xe6\xb8\xb8", 4, "ab"},          // not inside a character
        {"ab\xe2\x80\xae", 8, "ab"},          // nor inside an escape
        {"ab\xe2\x80\xae", 10, "ab\\u{202E}"},
        {"ab\xff", 5, "ab"},
    };
    for (const auto& c : cases) EXPECT_EQ(LoggableText(c.text, c.maxBytes), c.shown) << c.text;
    EXPECT_EQ(LoggableText(std::string(3 * Log::kMaxLineBytes, '\xff')).size(), Log::kMaxLineBytes);
}

TEST(LoggableAddress, KeepsWhereARequestWentAndDropsWhatItCarried) {
    const struct {
        const char* url;
        const char* shown;
    } cases[] = {
        {"http://127.0.0.1:8080/api?platform=p&sign=abc", "http://127.0.0.1:8080/api"},
        {"https://user:secret@game.example/play#token", "https://game.example/play"},
        {"https://game.example/a@b?x=1", "https://game.example/a@b"},
        {"about:blank", "about:blank"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(LoggableAddress(c.url), c.shown) << c.url;
}

}  // namespace
