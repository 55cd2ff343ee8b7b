/*
 * Runs the browser host and its page policy controller against a fake window system. Tests create
 * a browser with an owner, then make the fake view load pages and frames. Each navigation travels
 * from the view through the host to the owner, which may cancel it, and to the controller, which
 * installs one handler on each document that completes while it is attached. That handler gives
 * pages the host flags and the external object.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "browser/WebBrowserEx.h"
#include "browser/WebUIController.h"
#include "fake/FakeUi.h"

namespace {

using platform::DocumentId;

// An owner window: records what its browsers report and cancels navigations
// to addresses containing cancelPart.
class RecordingOwner : public CWebBrowserEvents {
public:
    // One report from a browser. The before-navigate callback has no top-level flag, so its
    // entries hold false there.
    struct Event {
        std::string kind;
        int controlId;
        DocumentId document;
        std::string url;
        bool topLevel;
    };
    void OnDocumentComplete(int controlId, DocumentId document, const std::string& url, bool topLevel) override {
        events.push_back({"complete", controlId, document, url, topLevel});
    }
    // The event is recorded before the decision, so a cancelled navigation appears in the list as
    // well. The cancel flag is only ever set here, never cleared.
    void OnBeforeNavigate(int controlId, DocumentId document, const std::string& url, bool& cancel) override {
        events.push_back({"before", controlId, document, url, false});
        if (!cancelPart.empty() && url.find(cancelPart) != std::string::npos) cancel = true;
    }
    std::vector<Event> events;
    std::string cancelPart;
};

// A window.external object that records what pages call.
class RecordingExternal : public platform::ScriptExternal {
public:
    std::vector<std::u16string> Names() const override { return {u"JsCallClient"}; }
    // An exact comparison, which lets tests show that names are matched with their letter case.
    bool HasName(const std::u16string& name) const override { return name == u"JsCallClient"; }
    void Invoke(const platform::ScriptCaller&, const std::u16string& name,
                const std::vector<platform::ScriptValue>&) override {
        calls.push_back(name);
    }
    std::vector<std::u16string> calls;
};

class BrowserHostTest : public ::testing::Test {
protected:
    // The order every owner follows when it makes a browser.
    void MakeBrowser(CWebBrowserEx& browser, int controlId, platform::ScriptExternal* external) {
        // A fatal failure in this helper ends the helper alone; the calling test goes on.
        ASSERT_TRUE(browser.Create(ui, nullptr, platform::Rect{10, 20, 410, 320}, controlId, true, owner));
        browser.Navigate("about:blank");
        if (external) browser.SetExternalDispatch(external);
        // The handler is attached before a test loads its first page, because documents loaded
        // earlier would not receive it.
        browser.AttachUIController(false);
        browser.SetSilent(true);
    }
    static fake::FakeWebView& View(const CWebBrowser& browser) {
        // Works only after Create has succeeded: before that there is no window, and the cast
        // result is dereferenced unchecked.
        return *dynamic_cast<fake::FakeWebView*>(browser.GetWindow());
    }

    // Browsers are locals of the tests, so they end before the ui and owner they were created
    // with.
    fake::FakeUi ui;
    RecordingOwner owner;
};

TEST_F(BrowserHostTest, CreateMakesTheViewAndOperationsReachIt) {
    CWebBrowserEx browser;
    // Before the view exists everything is a safe no-op.
    browser.Navigate("http://x/");
    browser.SetWidth(5);
    browser.SetRedraw(false);
    EXPECT_EQ(browser.GetDocument(), platform::kNoDocument);
    EXPECT_FALSE(browser.AttachUIController(false));

    ASSERT_TRUE(browser.Create(ui, nullptr, platform::Rect{10, 20, 410, 320}, 170, false, owner));
    // A second Create must fail and leave the first view alone; the window count of 1 below shows
    // that no other view was made.
    EXPECT_FALSE(browser.Create(ui, nullptr, platform::Rect{}, 171, true, owner));
    auto* view = ui.Find<fake::FakeWebView>(fake::WindowKind::WebView, 170);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view, browser.GetWindow());
    EXPECT_EQ(view->rect, (platform::Rect{10, 20, 410, 320}));
    EXPECT_FALSE(view->visible);
    EXPECT_EQ(ui.windows.size(), 1u);

    // Zero is a real size that has to reach the view, not a request to leave the size as it is.
    browser.SetWidth(0);
    browser.SetHeight(0);
    browser.SetRedraw(false);
    browser.Navigate("about:blank");
    browser.SetSilent(true);
    browser.Navigate("http://login/");
    EXPECT_EQ(view->pageWidth, 0);
    EXPECT_EQ(view->pageHeight, 0);
    EXPECT_FALSE(view->redraw);
    EXPECT_TRUE(view->silent);
    EXPECT_EQ(view->navigations, (std::vector<std::string>{"about:blank", "http://login/"}));

    const DocumentId page = view->LoadPage("http://login/");
    EXPECT_EQ(browser.GetDocument(), page);
    view->LoadFrame("http://login/frame");
    EXPECT_EQ(browser.GetDocument(), page) << "a frame is not the top-level document";
    browser.SetRedraw(true);
    EXPECT_TRUE(view->redraw);
}

TEST_F(BrowserHostTest, DestroyingTheHostDestroysItsView) {
    auto browser = std::make_unique<CWebBrowserEx>();
    MakeBrowser(*browser, 170, nullptr);
    View(*browser).LoadPage("http://game/");
    // The host owns its view, so ending the host also removes the window from the fake system,
    // even with a page loaded.
    browser.reset();
    EXPECT_TRUE(ui.windows.empty());
}

TEST(WebUIControllerTest, HostFlagsAlwaysHoldNoBorderAndNoScrollBars) {
    // Written as a number so that a changed flag shows up here even if the named constants change
    // along with it.
    EXPECT_EQ(CWebUIController::kBaseHostFlags, 0x0804000Du);
    struct Case {
        bool border, scrollBars;
    } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    // All four combinations give the same value, so neither setter can take the flags away,
    // whatever it is passed.
    for (const Case& c : cases) {
        CWebUIController controller;
        controller.Set3DBorder(c.border);
        controller.SetScrollBars(c.scrollBars);
        EXPECT_EQ(controller.GetHostFlags(), 0x0804000Du) << c.border << c.scrollBars;
    }
    CWebUIController fresh;
    EXPECT_EQ(fresh.GetHostFlags(), 0x0804000Du);
    EXPECT_TRUE(fresh.ShowContextMenu());
    EXPECT_EQ(fresh.GetExternal(), nullptr);
}

TEST_F(BrowserHostTest, EveryPageGetsThePolicyWhateverScrollBarsWereAllowed) {
    for (bool allowed : {false, true}) {
        // Made anew for each pass and destroyed at its end, so the second pass starts without the
        // first one's handlers.
        CWebBrowserEx browser;
        ASSERT_TRUE(browser.Create(ui, nullptr, platform::Rect{}, 170, true, owner));
        EXPECT_TRUE(browser.AttachUIController(allowed));
        fake::FakeWebView& view = View(browser);
        const DocumentId page = view.LoadPage("http://game/");
        // The fake keeps handlers by document id; the count proves that the entry exists before it
        // is dereferenced.
        ASSERT_EQ(view.uiHandlers.count(page), 1u);
        platform::DocHostUiHandler& handler = *view.uiHandlers[page];
        // Comparing the masked value with the flag itself checks every bit of it, which a test for
        // non-zero would not.
        EXPECT_EQ(handler.GetHostFlags() & platform::HostFlag::kScrollNo, platform::HostFlag::kScrollNo);
        EXPECT_EQ(handler.GetHostFlags() & platform::HostFlag::kNo3dBorder, platform::HostFlag::kNo3dBorder);
        EXPECT_TRUE(handler.ShowContextMenu()) << "right-click shows no menu";
    }
}

TEST_F(BrowserHostTest, PagesBeforeAttachKeepTheDefaultHandler) {
    CWebBrowserEx browser;
    ASSERT_TRUE(browser.Create(ui, nullptr, platform::Rect{}, 170, true, owner));
    fake::FakeWebView& view = View(browser);
    // Attaching does not go back over documents that have already completed; only later
    // navigations get the handler.
    const DocumentId early = view.LoadPage("about:blank");
    browser.AttachUIController(false);
    const DocumentId later = view.LoadPage("http://game/");
    EXPECT_EQ(view.uiHandlers.count(early), 0u);
    EXPECT_EQ(view.uiHandlers.count(later), 1u);
}

TEST_F(BrowserHostTest, FramesGetTheSameHandlerAndExternalAsThePage) {
    RecordingExternal external;
    CWebBrowserEx browser;
    MakeBrowser(browser, 170, &external);
    fake::FakeWebView& view = View(browser);
    const DocumentId page = view.LoadPage("http://game/");
    const DocumentId frame = view.LoadFrame("http://game/inner");

    ASSERT_EQ(view.uiHandlers.count(frame), 1u);
    // The frame shares the very same handler object as the page, so both always see the same
    // policy and external object.
    EXPECT_EQ(view.uiHandlers[frame], view.uiHandlers[page]);
    EXPECT_TRUE(view.CallExternal(page, u"JsCallClient", {}));
    EXPECT_TRUE(view.CallExternal(frame, u"JsCallClient", {}));
    // The lower-case spelling is refused and records nothing, hence two calls and not three.
    EXPECT_FALSE(view.CallExternal(frame, u"jscallclient", {}));
    EXPECT_EQ(external.calls.size(), 2u);
}

TEST_F(BrowserHostTest, LauncherPagesFindNoExternal) {
    CWebBrowserEx launcher;
    MakeBrowser(launcher, 150, nullptr);
    fake::FakeWebView& view = View(launcher);
    const DocumentId page = view.LoadPage("http://login/");
    ASSERT_EQ(view.uiHandlers.count(page), 1u);
    // The handler is installed all the same, so the page still gets the host flags; it just has no
    // external object to offer.
    EXPECT_EQ(view.uiHandlers[page]->GetExternal(), nullptr);
    EXPECT_FALSE(view.CallExternal(page, u"JsCallClient", {}));
}

TEST_F(BrowserHostTest, ExternalSetLaterReachesPagesAlreadyLoaded) {
    RecordingExternal external;
    CWebBrowserEx browser;
    MakeBrowser(browser, 170, nullptr);
    fake::FakeWebView& view = View(browser);
    const DocumentId page = view.LoadPage("http://game/");
    // The page keeps the handler it got at load, and the external object is looked up through it
    // at call time, so no reload is needed.
    browser.SetExternalDispatch(&external);
    EXPECT_TRUE(view.CallExternal(page, u"JsCallClient", {}));
}

// Hands a view's navigations straight to a controller, as its host does.
class ForwardingSink : public platform::WebViewEvents {
public:
    explicit ForwardingSink(CWebUIController& target) : m_target(target) {}
    // The sink has to exist before its view, which takes it at creation, so the view is handed
    // over afterwards. This must happen before the first page loads, because the handler below
    // dereferences the pointer.
    void Watch(const platform::WebView& view) { m_view = &view; }
    void OnNavigateComplete(DocumentId document, const std::string&) override {
        m_target.OnNavigateComplete(*m_view, document);
    }

private:
    CWebUIController& m_target;
    const platform::WebView* m_view = nullptr;
};

TEST(WebUIControllerTest, ReconnectEndsThePreviousConnection) {
    fake::FakeUi ui;
    CWebUIController controller;
    // Both sinks feed the same controller and keep doing so throughout the test, so the controller
    // itself has to tell the connected view from the others.
    ForwardingSink sinkA(controller), sinkB(controller);
    auto viewA = ui.CreateWebView(platform::ChildSpec{}, sinkA);
    auto viewB = ui.CreateWebView(platform::ChildSpec{}, sinkB);
    sinkA.Watch(*viewA);
    sinkB.Watch(*viewB);
    auto& fakeA = dynamic_cast<fake::FakeWebView&>(*viewA);
    auto& fakeB = dynamic_cast<fake::FakeWebView&>(*viewB);

    controller.Connect(viewA.get());
    const DocumentId a1 = fakeA.LoadPage("http://a/1");
    EXPECT_EQ(fakeA.uiHandlers.count(a1), 1u);

    controller.Connect(viewB.get());
    // Sink A still forwards this navigation, but A is no longer the connected view, so the
    // controller must ignore it.
    const DocumentId a2 = fakeA.LoadPage("http://a/2");
    const DocumentId b1 = fakeB.LoadPage("http://b/1");
    EXPECT_EQ(fakeA.uiHandlers.count(a2), 0u) << "the old view no longer reaches the controller";
    EXPECT_EQ(fakeA.uiHandlers.count(a1), 1u) << "documents already handled keep the handler";
    EXPECT_EQ(fakeB.uiHandlers.count(b1), 1u);
    EXPECT_EQ(fakeB.uiHandlers.size(), 1u) << "nothing of the old view lands on the new one";

    // Connecting to null only disconnects; afterwards both a forwarded navigation and a direct
    // InstallOnDocument have no effect.
    controller.Connect(nullptr);
    EXPECT_FALSE(controller.IsConnected());
    const DocumentId b2 = fakeB.LoadPage("http://b/2");
    EXPECT_EQ(fakeB.uiHandlers.count(b2), 0u);
    EXPECT_FALSE(controller.InstallOnDocument(b2));
}

TEST_F(BrowserHostTest, EventsReachTheOwnerWithTheBrowsersControlId) {
    CWebBrowserEx first, second;
    MakeBrowser(first, 150, nullptr);
    MakeBrowser(second, 151, nullptr);
    // Removes whatever the setup reported, so the indexes below start at the first page load.
    owner.events.clear();

    const DocumentId page = View(second).LoadPage("http://login/");
    const DocumentId frame = View(second).LoadFrame("http://login/ad");
    // Each load reports "before" and then "complete": entries 0 and 1 belong to the page, 2 and 3
    // to the frame.
    ASSERT_EQ(owner.events.size(), 4u);
    EXPECT_EQ(owner.events[0].kind, "before");
    EXPECT_EQ(owner.events[0].controlId, 151);
    EXPECT_EQ(owner.events[0].url, "http://login/");
    EXPECT_EQ(owner.events[1].kind, "complete");
    EXPECT_EQ(owner.events[1].controlId, 151);
    EXPECT_EQ(owner.events[1].document, page);
    EXPECT_TRUE(owner.events[1].topLevel);
    EXPECT_EQ(owner.events[3].document, frame);
    EXPECT_FALSE(owner.events[3].topLevel);

    View(first).LoadPage("http://other/");
    // Both browsers report to one owner, so the control id is what tells them apart.
    EXPECT_EQ(owner.events.back().controlId, 150);
}

TEST_F(BrowserHostTest, OwnerCancelStopsTheNavigation) {
    CWebBrowserEx browser;
    MakeBrowser(browser, 150, nullptr);
    owner.cancelPart = "gameheader";
    fake::FakeWebView& view = View(browser);
    const DocumentId before = browser.GetDocument();

    // Returns whether the owner cancelled. Only the event is fired here; the next line attempts
    // the same address as a full load.
    EXPECT_TRUE(view.FireBeforeNavigate("http://x/gameheader?skey=3"));
    EXPECT_EQ(view.LoadPage("http://x/gameheader?skey=3"), platform::kNoDocument);
    // The last event is still "before", so no completion followed the cancelled load, and the
    // current document is unchanged.
    EXPECT_EQ(owner.events.back().kind, "before");
    EXPECT_EQ(browser.GetDocument(), before);
    EXPECT_FALSE(view.FireBeforeNavigate("http://x/login"));
}

}  // namespace
