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
    EXPECT_NE(lines[0].find("evil fake line  [31m"), std::string::npos) << lines[0];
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
