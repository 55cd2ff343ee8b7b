/*
 * Drives a web view inside a popup window with real pointer input, to check that a mouse press
 * passes the window's pre-translation before the page sees it. SetUp serves a small page that
 * counts its own mousedown events, builds the popup and then the view as its child, and waits
 * until the page has completed. The test clicks through the X server and compares two records:
 * what the popup's recorder was offered, and the count the page returns through a script call.
 * TearDown drops the view before its parent window.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "GtkUiFixture.h"
#include "LoopbackServer.h"
#include "platform/gtk/GtkWebView.h"

namespace {

using gtktest::GtkUiTest;
using gtktest::Recorder;
using platform::MouseAction;
using platform::Rect;

class PageEvents : public platform::WebViewEvents {
public:
    void OnDocumentComplete(platform::DocumentId, const std::string&, bool topLevel) override {
        // A frame's completion is left out, so a count above zero means that the top document is
        // there.
        if (topLevel) ++completed;
    }
    int completed = 0;
};

// The web view as the client makes it (GtkUi::CreateWebView): inside a popup
// window, its mouse presses offered to the window's pre-translation first.
class GtkWebViewInputTest : public GtkUiTest {
protected:
    void SetUp() override {
        GtkUiTest::SetUp();
        server.Routes().Get("/clicks.html", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<!doctype html><body style='margin:0;height:100%'><script>var presses = 0;"
                                 "document.addEventListener('mousedown', function () { presses++; });"
                                 "function pressCount() { return presses; }</script></body>",
                                 "text/html");
        });
        ASSERT_TRUE(server.Start());
        platform::TopLevelSpec spec;
        spec.rect = Rect::FromSize(100, 100, 400, 300);
        popup = ui->CreatePopupWindow(spec, popupEvents);
        ASSERT_NE(popup, nullptr);
        platform::ChildSpec child;
        child.parent = popup.get();
        child.rect = Rect::FromSize(0, 0, 400, 300);
        child.controlId = 150;
        view = ui->CreateWebView(child, pageEvents);
        ASSERT_NE(view, nullptr);
        view->Navigate(server.Url("/clicks.html"));
        ASSERT_TRUE(PumpUntil([this] { return pageEvents.completed > 0; }, 20000));
        Settle();
    }
    void TearDown() override {
        view.reset();
        popup.reset();
        GtkUiTest::TearDown();
    }

    int PagePresses() {
        const auto result = view->CallFunction(view->TopDocument(), "pressCount", {});
        // -1 keeps a failed call apart from a page with no presses, so a wait for a count of 1
        // goes on through it.
        return result.status == platform::ScriptCallResult::Status::Ok ? static_cast<int>(result.value.integer) : -1;
    }

    gtktest::LoopbackServer server;
    Recorder popupEvents;
    PageEvents pageEvents;
    std::unique_ptr<platform::TopWindow> popup;
    std::unique_ptr<platform::WebView> view;
};

TEST_F(GtkWebViewInputTest, PressOnThePageGoesThroughTheWindowFirst) {
    EXPECT_NE(view->Id(), 0u);
    EXPECT_NE(view->Id(), popup->Id());

    // The popup starts at 100,100 and the view fills it, so screen point 250,200 is 150,100 in the
    // page.
    ASSERT_TRUE(Xdotool("mousemove 250 200 click 1"));
    ASSERT_TRUE(PumpUntil([this] { return PagePresses() == 1; }, 5000));
    const auto press = std::find_if(popupEvents.preMice.begin(), popupEvents.preMice.end(),
                                    [](const platform::MouseEvent& event) { return event.action == MouseAction::Down; });
    ASSERT_NE(press, popupEvents.preMice.end());
    EXPECT_EQ(press->button, platform::MouseButton::Left);
    EXPECT_EQ(press->point, (platform::Point{250, 200}));  // screen coordinates

    popupEvents.swallowMouse = true;
    ASSERT_TRUE(Xdotool("mousemove 260 210 click 1"));
    // A swallowed press gives nothing to wait for, so the loop runs for a fixed time in which a
    // press let through could still reach the page.
    Pump(500);
    EXPECT_EQ(PagePresses(), 1);  // swallowed: the page never saw it
}

}  // namespace
