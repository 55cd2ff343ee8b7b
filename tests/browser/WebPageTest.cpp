#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "browser/ClientCallJsText.h"
#include "browser/WebPage.h"
#include "fake/FakeUi.h"

namespace {

using platform::DocumentId;
using Strings = std::vector<std::string>;

struct SplitCase {
    const char* text;
    Strings parts;
};

TEST(WebPageSplitTest, CommasSeparateAndWhiteSpaceStays) {
    const SplitCase cases[] = {
        {nullptr, {}},
        {"", {}},
        {",", {}},
        {",,,", {}},
        {" ", {" "}},
        {"a", {"a"}},
        {"a,,b", {"a", "b"}},
        {"1, 2", {"1", " 2"}},
        {",a", {"a"}},
        {"a,", {"a"}},
        {",,a,,b,,", {"a", "b"}},
        {" a , b ", {" a ", " b "}},
        {"2,120,45,0", {"2", "120", "45", "0"}},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(CWebPage::SplitArguments(c.text), c.parts) << (c.text ? c.text : "(null)");
    }
}

class WebPageTest : public ::testing::Test {
protected:
    WebPageTest() : owned(ui.CreateWebView(platform::ChildSpec{}, sink)), view(dynamic_cast<fake::FakeWebView&>(*owned)) {}

    // A loaded game page that defines the functions the client calls.
    DocumentId LoadGamePage(const std::string& url) {
        const DocumentId document = view.LoadPage(url);
        view.DefineFunction(document, "clientCallJs");
        view.DefineFunction(document, "isReady");
        return document;
    }

    fake::FakeUi ui;
    platform::WebViewEvents sink;
    std::unique_ptr<platform::WebView> owned;
    fake::FakeWebView& view;
    CWebPage page;
};

TEST_F(WebPageTest, ArgumentsReachThePageInOrderAsStrings) {
    const DocumentId document = LoadGamePage("http://game/");
    ASSERT_TRUE(page.SetDocument(&view, document));

    struct Case {
        const char* text;
        Strings arguments;
    } cases[] = {
        {"2,120,45,0", {"2", "120", "45", "0"}},
        {nullptr, {}},
        {"a,,b", {"a", "b"}},
        {"1, 2", {"1", " 2"}},
        {"1,2,3,4,5,6,7,8", {"1", "2", "3", "4", "5", "6", "7", "8"}},
    };
    for (const Case& c : cases) {
        view.calls.clear();
        EXPECT_TRUE(page.CallScript("clientCallJs", nullptr, c.text));
        ASSERT_EQ(view.calls.size(), 1u);
        EXPECT_EQ(view.calls[0].document, document);
        EXPECT_EQ(view.calls[0].name, "clientCallJs");
        EXPECT_EQ(view.calls[0].arguments, c.arguments) << (c.text ? c.text : "(null)");
    }
    EXPECT_EQ(page.GetLastError(), "");
}

TEST_F(WebPageTest, MoreThanEightPartsAreRefusedNotCut) {
    ASSERT_TRUE(page.SetDocument(&view, LoadGamePage("http://game/")));
    EXPECT_FALSE(page.CallScript("clientCallJs", nullptr, "1,2,3,4,5,6,7,8,9"));
    EXPECT_TRUE(view.calls.empty());
    EXPECT_EQ(page.GetLastError(), "JSCall Error:\ntoo many arguments");
    // Extra commas do not count as parts.
    EXPECT_TRUE(page.CallScript("clientCallJs", nullptr, ",1,2,,3,4,5,6,7,8,"));
}

TEST_F(WebPageTest, PostedCallsAreRefusedAsCallsAreAndHandedOverOtherwise) {
    EXPECT_FALSE(page.PostScript("isReady", nullptr));
    EXPECT_EQ(page.GetLastError(), "JSCall Error:\nNULL pointer");
    ASSERT_TRUE(page.SetDocument(&view, LoadGamePage("http://game/")));
    EXPECT_FALSE(page.PostScript("clientCallJs", "1,2,3,4,5,6,7,8,9"));
    EXPECT_TRUE(view.calls.empty());
    EXPECT_TRUE(page.PostScript("clientCallJs", "3,1, 2"));
    ASSERT_EQ(view.calls.size(), 1u);
    EXPECT_TRUE(view.calls[0].posted);
    EXPECT_EQ(view.calls[0].arguments, (Strings{"3", "1", " 2"}));
}

TEST_F(WebPageTest, ResultReceivesTheReturnValue) {
    ASSERT_TRUE(page.SetDocument(&view, LoadGamePage("http://game/")));
    view.returnValue = platform::ScriptValue::String(u"ready");
    platform::ScriptValue result;
    EXPECT_TRUE(page.CallScript("isReady", &result, nullptr));
    EXPECT_EQ(result.type, platform::ScriptValue::Type::Bstr);
    EXPECT_EQ(result.text, u"ready");
}

TEST_F(WebPageTest, CallsBeforeADocumentFailWithNullPointer) {
    EXPECT_FALSE(page.CallScript("isReady", nullptr, nullptr));
    EXPECT_EQ(page.GetLastError(), "JSCall Error:\nNULL pointer");
    EXPECT_FALSE(page.GetScriptDispatch());
    EXPECT_TRUE(view.calls.empty());
}

TEST_F(WebPageTest, AttachingNothingFailsAndKeepsTheDocument) {
    const DocumentId document = LoadGamePage("http://game/");
    ASSERT_TRUE(page.SetDocument(&view, document));
    EXPECT_FALSE(page.SetDocument(nullptr, document));
    EXPECT_EQ(page.GetLastError(), "JSCall Error:\nNULL pointer");
    EXPECT_FALSE(page.SetDocument(&view, platform::kNoDocument));
    EXPECT_TRUE(page.CallScript("isReady", nullptr, nullptr));
    EXPECT_EQ(view.calls.back().document, document);
}

TEST_F(WebPageTest, UnknownNameRecordsThePlatformsMessage) {
    ASSERT_TRUE(page.SetDocument(&view, LoadGamePage("http://game/")));
    EXPECT_FALSE(page.CallScript("noSuchFunction", nullptr, "1"));
    EXPECT_EQ(page.GetLastError(), "JSCall Error:\nUnknown name.\r\n");

    view.unknownNameText.clear();
    EXPECT_FALSE(page.CallScript("IsReady", nullptr, nullptr)) << "names are case-sensitive";
    EXPECT_EQ(page.GetLastError(), "JSCall Error:\nFormatMessage Netive Error");
}

TEST_F(WebPageTest, FailedCallsKeepThePreviousError) {
    ASSERT_TRUE(page.SetDocument(&view, LoadGamePage("http://game/")));
    EXPECT_FALSE(page.CallScript("noSuchFunction", nullptr, nullptr));
    const std::string previous = page.GetLastError();

    view.scriptFails = true;
    EXPECT_FALSE(page.CallScript("clientCallJs", nullptr, "2"));
    EXPECT_EQ(page.GetLastError(), previous);

    // A document without script fails the same quiet way.
    ASSERT_TRUE(page.SetDocument(&view, 999));
    EXPECT_FALSE(page.GetScriptDispatch());
    EXPECT_FALSE(page.CallScript("clientCallJs", nullptr, "2"));
    EXPECT_EQ(page.GetLastError(), previous);
}

TEST_F(WebPageTest, TheLastCompletedDocumentWins) {
    const DocumentId first = LoadGamePage("http://game/a");
    const DocumentId frame = view.LoadFrame("http://game/frame");
    view.DefineFunction(frame, "isReady");
    ASSERT_TRUE(page.SetDocument(&view, first));
    ASSERT_TRUE(page.SetDocument(&view, frame));
    EXPECT_TRUE(page.CallScript("isReady", nullptr, nullptr));
    EXPECT_EQ(view.calls.back().document, frame);

    const DocumentId second = LoadGamePage("http://game/b");
    ASSERT_TRUE(page.SetDocument(&view, second));
    EXPECT_TRUE(page.CallScript("isReady", nullptr, nullptr));
    EXPECT_EQ(view.calls.back().document, second);
}

TEST_F(WebPageTest, ClientCallJsTextForActionsWithAndWithoutData) {
    EXPECT_EQ(ClientCallJsText(2, 120, 45, 0), "2,120,45,0");
    EXPECT_EQ(ClientCallJsText(3, -4, 7, 1), "3,-4,7,1");
    EXPECT_EQ(ClientCallJsText(5), "5");
    EXPECT_EQ(ClientCallJsText(-1), "-1");

    ASSERT_TRUE(page.SetDocument(&view, LoadGamePage("http://game/")));
    EXPECT_TRUE(page.CallScript("clientCallJs", nullptr, ClientCallJsText(2, 120, 45, 0).c_str()));
    EXPECT_EQ(view.calls.back().arguments, (Strings{"2", "120", "45", "0"}));
    EXPECT_TRUE(page.CallScript("clientCallJs", nullptr, ClientCallJsText(7).c_str()));
    EXPECT_EQ(view.calls.back().arguments, (Strings{"7"}));
}

}  // namespace
