// A service request on a worker: the answer reaches the window that asked,
// once, on the UI thread; an asker that has gone gets nothing and nothing
// dangles; each request made writes one log line without its query.

#include "game/ServiceRequest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Log.h"
#include "fake/FakePlatform.h"
#include "support/TestFiles.h"

namespace {

constexpr const char* kAddress = "http://127.0.0.1:18765/api/platform?platform=demo&type=1&sign=0123456789abcdef";

// A window that hands its posted messages to its request, as the game's windows do.
class AskingWindow : public platform::WindowEvents {
public:
    explicit AskingWindow(fake::FakePlatform& fake)
        : request(fake), window(fake.ui.CreatePopupWindow({}, *this)) {}
    void OnPostedMessage(unsigned message, std::uintptr_t wParam) override { request.TakeAnswer(message, wParam); }

    bool Ask(const std::string& address = kAddress) {
        return request.Start(window->Id(), PlatformService::kUserName, address,
                             [this](const ServiceAnswer& answer) { answers.push_back(answer); });
    }

    ServiceRequest request;
    std::unique_ptr<platform::TopWindow> window;
    std::vector<ServiceAnswer> answers;
};

class ServiceRequestTest : public ::testing::Test {
protected:
    ServiceRequestTest() { fake.http.answers[kAddress].body = R"({"errno":"0","data":{"user_name":"Ann"}})"; }
    fake::FakePlatform fake;
};

TEST_F(ServiceRequestTest, TheAnswerReachesTheAskerOnlyThroughItsWindowOnce) {
    AskingWindow asker(fake);
    ASSERT_TRUE(asker.Ask());
    // Nothing happens on the asking thread: the worker asks.
    EXPECT_TRUE(fake.http.requests.empty());
    EXPECT_TRUE(asker.request.IsPending());

    fake.system.RunThreads();
    ASSERT_EQ(fake.http.requests.size(), 1u);
    EXPECT_EQ(fake.http.requests[0].url, kAddress);
    EXPECT_EQ(fake.http.requests[0].connectTimeoutMs, PlatformService::kConnectTimeoutMs);
    EXPECT_EQ(fake.http.requests[0].totalTimeoutMs, PlatformService::kTotalTimeoutMs);
    // The answer waits for the window's turn on the UI thread.
    EXPECT_TRUE(asker.answers.empty());

    fake.ui.RunPosted();
    ASSERT_EQ(asker.answers.size(), 1u);
    EXPECT_EQ(asker.answers[0].status, ServiceAnswer::Status::Ok);
    EXPECT_EQ(asker.answers[0].root["data"]["user_name"].asString(), "Ann");
    EXPECT_FALSE(asker.request.IsPending());

    // A repeated or foreign post of the same message is not an answer.
    fake.ui.PostWindowMessage(asker.window->Id(), ServiceRequest::kAnswerMessage, 1);
    fake.ui.RunPosted();
    EXPECT_EQ(asker.answers.size(), 1u);
}

TEST_F(ServiceRequestTest, AnAskerThatHasGoneGetsNothing) {
    struct Case {
        const char* what;
        std::function<void(std::unique_ptr<AskingWindow>&)> beforeWorker, beforeDelivery;
        bool asked;  // whether the network is used at all
    };
    const auto closeWindow = [](std::unique_ptr<AskingWindow>& a) { a->window.reset(); };
    const auto cancel = [](std::unique_ptr<AskingWindow>& a) { a->request.Cancel(); };
    const auto destroy = [](std::unique_ptr<AskingWindow>& a) { a.reset(); };
    const auto nothing = [](std::unique_ptr<AskingWindow>&) {};
    const Case cases[] = {
        {"window closed before the worker ran", closeWindow, nothing, true},
        {"window closed after the worker posted", nothing, closeWindow, true},
        {"request cancelled, window still there", cancel, nothing, false},
        {"asker destroyed before the worker ran", destroy, nothing, false},
        {"asker destroyed after the worker posted", nothing, destroy, true},
    };
    for (const Case& c : cases) {
        fake::FakePlatform platform;
        platform.http.answers[kAddress].body = "{}";
        auto asker = std::make_unique<AskingWindow>(platform);
        ASSERT_TRUE(asker->Ask()) << c.what;
        std::vector<ServiceAnswer>* answers = &asker->answers;
        c.beforeWorker(asker);
        platform.system.RunThreads();
        EXPECT_EQ(platform.http.requests.size(), c.asked ? 1u : 0u) << c.what;
        c.beforeDelivery(asker);
        platform.ui.RunPosted();
        if (asker) {
            EXPECT_TRUE(answers->empty()) << c.what;
        }
    }
}

TEST_F(ServiceRequestTest, ARequestStartedAgainTakesOnlyTheNewAnswer) {
    const std::string second = std::string(kAddress) + "&again";
    fake.http.answers[second].status = 404;
    AskingWindow asker(fake);
    ASSERT_TRUE(asker.Ask());
    ASSERT_TRUE(asker.Ask(second));
    fake.system.RunThreads();
    // The first was cancelled before its worker ran.
    ASSERT_EQ(fake.http.requests.size(), 1u);
    EXPECT_EQ(fake.http.requests[0].url, second);
    fake.ui.RunPosted();
    ASSERT_EQ(asker.answers.size(), 1u);
    EXPECT_EQ(asker.answers[0].status, ServiceAnswer::Status::HttpError);
    EXPECT_EQ(asker.answers[0].httpStatus, 404);
}

TEST_F(ServiceRequestTest, AStoppingPlatformGetsNoRequestAndNoPost) {
    AskingWindow asker(fake);
    ASSERT_TRUE(asker.Ask());
    fake.system.stopRequested = true;
    fake.system.RunThreads();
    fake.ui.RunPosted();
    EXPECT_TRUE(fake.http.requests.empty());
    EXPECT_TRUE(asker.answers.empty());
}

TEST(ServiceRequestLog, OneLineWithTypeAddressOutcomeAndTime) {
    const auto answerOf = [](ServiceAnswer::Status status, int httpStatus) {
        ServiceAnswer answer;
        answer.status = status;
        answer.httpStatus = httpStatus;
        return answer;
    };
    using Status = ServiceAnswer::Status;
    struct Case {
        ServiceAnswer answer;
        std::uint32_t ms;
        const char* outcome;
        bool ending = false;
    };
    const Case cases[] = {
        {answerOf(Status::Ok, 200), 12, "200 (12 ms)"},
        {answerOf(Status::NotJson, 200), 7, "200 not JSON (7 ms)"},
        {answerOf(Status::HttpError, 503), 40, "503 (40 ms)"},
        {answerOf(Status::HttpError, 0), 40, "no status (40 ms)"},
        {answerOf(Status::InternetError, 0), 2, "no connection (2 ms)"},
        {answerOf(Status::InternetError, 0), 2999, "no connection (2999 ms)"},
        {answerOf(Status::InternetError, 0), 3000, "time-out (3000 ms)"},
        {answerOf(Status::InternetError, 0), 8004, "time-out (8004 ms)"},
        {answerOf(Status::InternetError, 0), 4100, "given up, the client is ending (4100 ms)", true},
        {answerOf(Status::Ok, 200), 12, "200 (12 ms)", true},  // an answer that came is told as it is
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ServiceRequest::LogText(2, kAddress, c.answer, c.ms, c.ending),
                  std::string("type=2 http://127.0.0.1:18765/api/platform: ") + c.outcome);
    }
    // User information and the fragment never show either.
    EXPECT_EQ(ServiceRequest::LogText(3, "https://who:secret@svc.example:8443/p/q?sign=x#f", answerOf(Status::Ok, 204), 1),
              "type=3 https://svc.example:8443/p/q: 204 (1 ms)");
}

TEST_F(ServiceRequestTest, EachRequestMadeWritesOneServiceLine) {
    const std::string probe = "http://127.0.0.1:18765/api/log-probe?platform=demo&type=2&sign=5f4dcc3b5aa765d6";
    fake.http.answers[probe].status = 404;
    TempDir dir;
    const std::string path = dir.Path() + "/game.log";
    ASSERT_TRUE(Log::Process().Open(path));
    {
        AskingWindow asker(fake);
        ASSERT_TRUE(asker.Ask(probe));
        fake.system.RunThreads();
        fake.ui.RunPosted();
        // A cancelled request never reaches the network, so it logs nothing.
        ASSERT_TRUE(asker.Ask(probe));
        asker.request.Cancel();
        fake.system.RunThreads();
    }
    Log::Process().Close();
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (line.find("log-probe") != std::string::npos) lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 1u);
    const std::string expected = "[service] type=1 http://127.0.0.1:18765/api/log-probe: 404 (0 ms)";
    EXPECT_EQ(lines[0].substr(lines[0].size() - expected.size()), expected) << lines[0];
    EXPECT_EQ(lines[0].find("sign"), std::string::npos);
}

}  // namespace
