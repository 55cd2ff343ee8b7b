/*
 * Drives HttpDownloader against an in-memory HTTP source and file system and checks that a body
 * arrives whole or leaves no file. SetSource comes before Download, while SetLimits and
 * SetStopCheck are optional and are set before it too. The fakes stand for each way a transfer can
 * go wrong: opening, status, creating, reading, writing, size and a stop from outside. Success
 * shows in Download's result and in IsDone, and GetError stays 0 for most failures.
 */
#include "update/HttpDownloader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fake/FakeFileSystem.h"
#include "fake/FakeHttp.h"

namespace {

const char* const kUrl = "http://update.example:80/file.bin";
const char* const kPath = "C:\\Games\\Demo\\1file.bin";

// Records the size of every read it is asked for.
class PieceRecordingHttp : public platform::Http {
public:
    class Connection : public platform::HttpConnection {
    public:
        explicit Connection(PieceRecordingHttp& http) : m_http(http) {}
        bool QueryStatus(int& status) override {
            status = 200;
            return true;
        }
        long Read(std::uint8_t* buffer, std::size_t size) override {
            m_http.readSizes.push_back(size);
            // Serves the rest of the 5000 bytes and then 0, which ends the body. With reads of
            // 1023 bytes, four are full, the fifth gives 908 and the sixth 0.
            const std::size_t count = std::min(size, m_http.remaining);
            std::fill(buffer, buffer + count, std::uint8_t{'b'});
            m_http.remaining -= count;
            return static_cast<long>(count);
        }

    private:
        PieceRecordingHttp& m_http;
    };
    std::unique_ptr<platform::HttpConnection> OpenUrl(const platform::HttpRequest&) override {
        return std::make_unique<Connection>(*this);
    }
    std::size_t remaining = 5000;
    std::vector<std::size_t> readSizes;
};

// A disk that fills up: every write fails.
class FullDisk : public fake::FakeFileSystem {
public:
    class FailingFile : public platform::OutputFile {
    public:
        bool Write(const std::uint8_t*, std::size_t) override { return false; }
    };
    std::unique_ptr<platform::OutputFile> Create(const std::string& path) override {
        // The base creates the file first, so a path it refuses still gives null and whatever
        // creation leaves behind is there for the downloader to delete. The base's own file object
        // is dropped at once.
        return FakeFileSystem::Create(path) ? std::make_unique<FailingFile>() : nullptr;
    }
};

// Members are built in the order declared, so the two fakes exist before the downloader that is
// given them.
struct DownloaderFixture : ::testing::Test {
    fake::FakeHttp http;
    fake::FakeFileSystem files;
    HttpDownloader downloader{http, files};
    DownloaderFixture() { downloader.SetSource(kUrl, kPath); }
};

TEST_F(DownloaderFixture, CopiesTheBodyAndIsDoneOnce) {
    // 2503 bytes need at least three reads of at most 1023, and the different ending shows a lost
    // or misplaced last piece.
    http.answers[kUrl].body = std::string(2500, 'x') + "end";
    ASSERT_TRUE(downloader.Download());
    EXPECT_EQ(files.Get(kPath), std::string(2500, 'x') + "end");
    EXPECT_TRUE(downloader.IsDone());
    EXPECT_EQ(downloader.GetError(), 0);
    EXPECT_TRUE(http.requests[0].reload);
    // Done: a second call neither asks again nor touches the file.
    files.Put(kPath, "kept");
    EXPECT_TRUE(downloader.Download());
    EXPECT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(files.Get(kPath), "kept");
}

TEST(HttpDownloader, ReadsInPiecesOfAtMost1023Bytes) {
    PieceRecordingHttp http;
    fake::FakeFileSystem files;
    HttpDownloader downloader(http, files);
    downloader.SetSource(kUrl, kPath);
    ASSERT_TRUE(downloader.Download());
    EXPECT_EQ(files.Get(kPath), std::string(5000, 'b'));
    for (const std::size_t size : http.readSizes) EXPECT_LE(size, 1023u);
}

// Whatever fails, the program's folder holds nothing new afterwards: not even
// an empty file for a refused answer.
TEST(HttpDownloader, FailuresAtEachStepLeaveNoFile) {
    struct Case {
        const char* what;
        bool answered;
        fake::FakeHttp::Answer answer;
        bool uncreatable;
        // What GetError must give. It is 0 except when the file cannot be created, so a caller has
        // to go by Download's result and not by the error.
        int error;
    };
    // The answer has a body, so a downloader that ignored the status would save the error page.
    // The statuses used lie on both sides of the accepted one, with 199 just below 200.
    const auto withStatus = [](int status) {
        fake::FakeHttp::Answer answer;
        answer.status = status;
        answer.body = "an error page";
        return answer;
    };
    fake::FakeHttp::Answer noStatus;
    noStatus.statusUnreadable = true;
    fake::FakeHttp::Answer broken;  // a time-out or a reset while reading
    broken.body = std::string(3000, 'y');
    // 1500 lies beyond the first piece of at most 1023 bytes, so the error comes when part of the
    // body has already been read.
    broken.errorAfter = 1500;
    fake::FakeHttp::Answer tooLong;
    tooLong.body = std::string(1000, 'z');
    tooLong.repeatBody = 5;  // 5000 bytes over a 4096-byte limit
    fake::FakeHttp::Answer fine;
    fine.body = "ok";
    const Case cases[] = {
        {"internet error on open", false, {}, false, 0},
        {"status unreadable", true, noStatus, false, 0},
        {"file cannot be created", true, fine, true, HttpDownloader::kErrorCannotCreate},
        {"status 404", true, withStatus(404), false, 0},
        {"status 500", true, withStatus(500), false, 0},
        {"status 304", true, withStatus(304), false, 0},
        {"status 199", true, withStatus(199), false, 0},
        {"internet error while reading", true, broken, false, 0},
        {"body over the limit", true, tooLong, false, 0},
    };
    for (const Case& c : cases) {
        fake::FakeHttp caseHttp;
        fake::FakeFileSystem caseFiles;
        // Without an entry for the address the fake has no answer, which is the error on open.
        if (c.answered) caseHttp.answers[kUrl] = c.answer;
        if (c.uncreatable) caseFiles.uncreatable.insert(kPath);
        HttpDownloader d(caseHttp, caseFiles);
        d.SetSource(kUrl, kPath);
        d.SetLimits(kVersionFileLimits);
        EXPECT_FALSE(d.Download()) << c.what;
        EXPECT_FALSE(d.IsDone()) << c.what;
        EXPECT_EQ(d.GetError(), c.error) << c.what;
        EXPECT_TRUE(caseFiles.files.empty()) << c.what;
    }
}

TEST(HttpDownloader, BodyOfExactlyTheLimitPasses) {
    fake::FakeHttp http;
    fake::FakeFileSystem files;
    // The limit itself is still allowed: 4096 bytes pass, while the 5000 in the table above fail.
    http.answers[kUrl].body = std::string(4096, 'v');
    HttpDownloader downloader(http, files);
    downloader.SetSource(kUrl, kPath);
    downloader.SetLimits(kVersionFileLimits);
    EXPECT_TRUE(downloader.Download());
    EXPECT_EQ(files.Get(kPath).size(), 4096u);
}

TEST(HttpDownloader, AStopBetweenPiecesEndsItAndDeletesThePartFile) {
    PieceRecordingHttp http;
    fake::FakeFileSystem files;
    HttpDownloader downloader(http, files);
    downloader.SetSource(kUrl, kPath);
    // True after exactly two reads. The downloader has to ask between pieces: at 0 and 1 reads it
    // goes on, at 2 it stops, and a third read would make the count below fail.
    downloader.SetStopCheck([&http] { return http.readSizes.size() == 2; });
    EXPECT_FALSE(downloader.Download());
    EXPECT_EQ(http.readSizes.size(), 2u);
    EXPECT_FALSE(files.Exists(kPath));
}

TEST(HttpDownloader, AFailedWriteDeletesThePartFile) {
    fake::FakeHttp http;
    FullDisk files;
    http.answers[kUrl].body = "data";
    HttpDownloader downloader(http, files);
    downloader.SetSource(kUrl, kPath);
    EXPECT_FALSE(downloader.Download());
    EXPECT_FALSE(files.Exists(kPath));
}

}  // namespace
