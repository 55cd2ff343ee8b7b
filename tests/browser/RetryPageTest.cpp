#include "browser/RetryPage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/Log.h"
#include "browser/WebBrowserEx.h"
#include "fake/FakeTextCodec.h"
#include "fake/FakeUi.h"
#include "skin/SkinRecords.h"
#include "support/TestFiles.h"

namespace {

using Kind = platform::NavigateFailure::Kind;
using platform::NavigateFailure;

NavigateFailure Failure(Kind kind, int status = 0) {
    NavigateFailure failure;
    failure.kind = kind;
    failure.httpStatus = status;
    return failure;
}

// The page's text between two markers, for checks that must not see the rest.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    const std::size_t start = text.find(from);
    if (start == std::string::npos) return std::string();
    const std::size_t end = text.find(to, start + from.size());
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(RetryPageTest, AHostileAddressStaysTextAndNeverReachesTheScript) {
    struct Case {
        const char* what;
        std::string url;
        std::vector<std::string> absent;  // raw fragments that must not appear
        std::string shown;                // how the host appears
    } cases[] = {
        {"markup in the host", "http://<img src=x onerror=alert(1)>/login", {"<img", "onerror=alert(1)>"},
         "&lt;img src=x onerror=alert(1)&gt;"},
        {"quotes that would end an attribute or a script string", "http://a'b\"c&d/x", {"a'b", "b\"c", "c&d"},
         "a&#39;b&quot;c&amp;d"},
        {"a closing script tag", "http://x</script><script>alert(1)//", {"</script><script>alert(1)"},
         "x&lt;"},
        {"user, password, query and fragment", "http://player:secret@127.0.0.1:18765/login?sign=abc#t=9",
         {"player", "secret", "sign=abc", "t=9"}, "127.0.0.1:18765"},
    };
    RetryPage page;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string html = page.Html(c.url, Failure(Kind::NoConnection));
        for (const std::string& fragment : c.absent) EXPECT_EQ(html.find(fragment), std::string::npos) << fragment;
        EXPECT_NE(Between(html, "<p id=\"where\">", "</p>").find(c.shown), std::string::npos) << html;
        // The script counts down and asks for the retry; nothing of the address is in it.
        const std::string script = Between(html, "<script>", "</script>");
        EXPECT_NE(script.find(RetryPage::kRetryAddress), std::string::npos);
        EXPECT_EQ(script.find("http"), std::string::npos);
        EXPECT_EQ(html.find("<script>"), html.rfind("<script>"));
    }
}

TEST(RetryPageTest, ItIsInTheSkinsColoursAndTitle) {
    GlobalSettings globals;
    globals.titleColor = 0x00AAE1FF;  // RGB(255, 225, 170)
    std::snprintf(globals.title, sizeof globals.title, "%s", "Demo & <Co>");
    fake::FakeTextCodec text;
    const RetryPage page = RetryPage::FromSkin(globals, text);
    const std::string html = page.Html("http://127.0.0.1:18765/login", Failure(Kind::NoConnection));
    EXPECT_NE(html.find("color:#FFE1AA"), std::string::npos) << html;
    EXPECT_NE(html.find("background:#52070B"), std::string::npos) << html;  // the title band's RGB(82, 7, 11)
    EXPECT_NE(html.find("<title>Demo &amp; &lt;Co&gt;</title>"), std::string::npos);
    EXPECT_NE(html.find("无法连接到游戏平台"), std::string::npos);
    EXPECT_NE(html.find(">重试</a>"), std::string::npos);
    EXPECT_NE(html.find("<span id=\"count\">5</span>"), std::string::npos);
}

TEST(RetryPageTest, ItSaysWhatFailed) {
    struct Case {
        NavigateFailure failure;
        const char* reason;
    } cases[] = {
        {Failure(Kind::NoConnection), "无法建立连接"},
        {Failure(Kind::NameNotFound), "找不到服务器"},
        {Failure(Kind::TimedOut), "连接超时"},
        {Failure(Kind::ServerError, 503), "服务器错误 (HTTP 503)"},
        {Failure(Kind::Other), "页面加载失败"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RetryPage::Reason(c.failure), c.reason);
        EXPECT_NE(RetryPage().Html("http://h:81/p", c.failure).find(std::string("h:81：") + c.reason),
                  std::string::npos)
            << c.reason;
    }
}

TEST(RetryPageTest, HostOfKeepsHostAndPortOnly) {
    struct Case {
        const char* url;
        const char* host;
    } cases[] = {
        {"http://127.0.0.1:18765/login?a=1", "127.0.0.1:18765"},
        {"https://user:pw@game.example:8443", "game.example:8443"},
        {"http://a@b@c/x", "c"},
        {"http://host?x=1", "host"},
        {"http://host#frag", "host"},
        {"file:///tmp/x.html", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(RetryPage::HostOf(c.url), c.host) << c.url;
}

// An owner that records what its browser reports.
class Owner : public CWebBrowserEvents {
public:
    void OnBeforeNavigate(int, platform::DocumentId, const std::string& url, bool&) override {
        before.push_back(url);
    }
    void OnNavigateError(int controlId, platform::DocumentId, const std::string& url,
                         const NavigateFailure& failure) override {
        errors.push_back(url);
        lastControl = controlId;
        lastFailure = failure;
        htmlPagesWhenTold = View().htmlPages.size();
    }
    fake::FakeWebView& View() { return *dynamic_cast<fake::FakeWebView*>(browser->GetWindow()); }

    CWebBrowser* browser = nullptr;
    std::vector<std::string> before;
    std::vector<std::string> errors;
    int lastControl = 0;
    NavigateFailure lastFailure;
    std::size_t htmlPagesWhenTold = 0;
};

class RetryBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner.browser = &browser;
        ASSERT_TRUE(browser.Create(ui, nullptr, platform::Rect{0, 0, 300, 200}, 150, true, owner));
        browser.Navigate("about:blank");
        browser.Navigate(kLogin);
    }
    fake::FakeWebView& View() { return owner.View(); }
    // The page asks for its retry: whether the browser cancelled the request.
    bool PageAsksForRetry() { return View().FireBeforeNavigate(RetryPage::kRetryAddress); }

    static constexpr const char* kLogin = "http://127.0.0.1:18765/login?t=1";
    fake::FakeUi ui;
    fake::FakeTextCodec text;
    Owner owner;
    CWebBrowserEx browser;
};

TEST_F(RetryBrowserTest, AFailedPageBecomesTheRetryPageWhoseRetryLoadsTheFailedAddress) {
    browser.EnableRetryPage(RetryPage(), text);
    View().FireNavigateError(kLogin, Failure(Kind::ServerError, 502));
    ASSERT_EQ(View().htmlPages.size(), 1u);
    EXPECT_NE(View().htmlPages[0].find("127.0.0.1:18765：服务器错误 (HTTP 502)"), std::string::npos);
    // The owner hears of it with the page already on its way.
    EXPECT_EQ(owner.errors, std::vector<std::string>{kLogin});
    EXPECT_EQ(owner.lastControl, 150);
    EXPECT_EQ(owner.lastFailure.httpStatus, 502);
    EXPECT_EQ(owner.htmlPagesWhenTold, 1u);
    EXPECT_TRUE(browser.IsShowingRetryPage());

    // The retry page itself loading changes nothing.
    View().LoadPage("about:blank");
    EXPECT_TRUE(browser.IsShowingRetryPage());
    owner.before.clear();

    // Button or countdown: the request is stopped and the failed address loaded again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::size_t navigations = View().navigations.size();
        EXPECT_TRUE(PageAsksForRetry());
        ASSERT_EQ(View().navigations.size(), navigations + 1);
        EXPECT_EQ(View().navigations.back(), kLogin);
    }
    EXPECT_TRUE(owner.before.empty());  // the owner never sees the page's request

    // Once the platform is back, the real page ends the retry page: the retry
    // address is an ordinary one again.
    View().LoadPage(kLogin);
    EXPECT_FALSE(browser.IsShowingRetryPage());
    const std::size_t navigations = View().navigations.size();
    EXPECT_FALSE(PageAsksForRetry());
    EXPECT_EQ(View().navigations.size(), navigations);
    EXPECT_EQ(owner.before.back(), RetryPage::kRetryAddress);
}

// An engine that cannot show even a blank page (seen with no HTML engine at
// all) fails the retry page too: that must not bring another retry page.
TEST_F(RetryBrowserTest, ALocalPageThatFailsBringsNoRetryPageAndKeepsTheAddressToRetry) {
    browser.EnableRetryPage(RetryPage(), text);
    View().FireNavigateError(kLogin, Failure(Kind::NoConnection));
    ASSERT_EQ(View().htmlPages.size(), 1u);
    View().FireNavigateError("about:blank", Failure(Kind::Other));
    EXPECT_EQ(View().htmlPages.size(), 1u);
    EXPECT_EQ(owner.errors, (std::vector<std::string>{kLogin, "about:blank"}));
    EXPECT_TRUE(PageAsksForRetry());
    EXPECT_EQ(View().navigations.back(), kLogin);
}

TEST_F(RetryBrowserTest, WithoutARetryPageTheOwnerIsToldAndNothingIsRetried) {
    View().FireNavigateError(kLogin, Failure(Kind::NoConnection));
    EXPECT_TRUE(View().htmlPages.empty());
    EXPECT_EQ(owner.errors, std::vector<std::string>{kLogin});
    EXPECT_FALSE(browser.IsShowingRetryPage());
    const std::size_t navigations = View().navigations.size();
    EXPECT_FALSE(PageAsksForRetry());
    EXPECT_EQ(View().navigations.size(), navigations);
}

TEST_F(RetryBrowserTest, ARetryAddressBeforeAnyFailureIsNoRetry) {
    browser.EnableRetryPage(RetryPage(), text);
    const std::size_t navigations = View().navigations.size();
    EXPECT_FALSE(PageAsksForRetry());
    EXPECT_EQ(View().navigations.size(), navigations);
    EXPECT_EQ(owner.before, std::vector<std::string>{RetryPage::kRetryAddress});
}

TEST_F(RetryBrowserTest, EachFailureIsLoggedWithoutQueryOrUser) {
    TempDir dir;
    const std::string path = dir.Path() + "/game.log";
    ASSERT_TRUE(Log::Process().Open(path));
    browser.EnableRetryPage(RetryPage(), text);
    View().FireNavigateError("http://player:pw@127.0.0.1:18765/login?sign=abc", Failure(Kind::NoConnection));
    View().FireNavigateError("http://127.0.0.1:18765/game?session=xyz", Failure(Kind::ServerError, 503));
    Log::Process().Close();
    std::ifstream file(path);
    std::stringstream content;
    content << file.rdbuf();
    const std::string log = content.str();
    EXPECT_NE(log.find("page"), std::string::npos) << log;
    EXPECT_NE(log.find("http://127.0.0.1:18765/login (no connection)"), std::string::npos) << log;
    EXPECT_NE(log.find("http://127.0.0.1:18765/game (server error 503)"), std::string::npos) << log;
    for (const char* secret : {"player", "pw@", "sign=", "abc", "session", "xyz"}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
}

}  // namespace
