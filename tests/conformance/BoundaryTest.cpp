// The platform boundary's promises, checked the same way on every backend.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ThisBackend.h"
#include "platform/WebView.h"

namespace {

using platform::KeyRoute;
using platform::Rect;
using Status = platform::ScriptCallResult::Status;

constexpr int kF5 = 0x74;
constexpr unsigned kMarker = 0x7FF0;

// What one window reports, written to a log the windows of a case share.
class Recorder : public platform::WindowEvents {
public:
    Recorder(std::string windowName, std::vector<std::string>& sharedLog) : name(std::move(windowName)), log(sharedLog) {}
    KeyRoute OnPreTranslateKey(const platform::KeyEvent& key) override {
        log.push_back(name + " filters " + std::to_string(key.key));
        return route;
    }
    void OnKeyDown(const platform::KeyEvent& key) override { log.push_back(name + " gets " + std::to_string(key.key)); }
    void OnMoved(platform::Point p) override { moves.push_back(p); }
    void OnResized(platform::Size size) override { sizes.push_back(size); }
    void OnPostedMessage(unsigned message, std::uintptr_t) override { posted.push_back(message); }

    std::string name;
    std::vector<std::string>& log;
    KeyRoute route = KeyRoute::PassOn;
    std::vector<platform::Point> moves;
    std::vector<platform::Size> sizes;
    std::vector<unsigned> posted;
};

class NoWebEvents : public platform::WebViewEvents {};

template <class B>
class BoundaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string why = backend.WhyNotRunning();
        if (!why.empty()) GTEST_SKIP() << why;
    }

    platform::Ui& ui() { return backend.Ui(); }

    std::unique_ptr<platform::TopWindow> Popup(Recorder& events, int x, platform::WindowId owner = 0) {
        platform::TopLevelSpec spec;
        spec.rect = Rect::FromSize(x, 100, 200, 150);
        spec.owner = owner;
        return ui().CreatePopupWindow(spec, events);
    }

    // Everything queued before now has been handled once a message posted now arrives.
    bool Drain(platform::Window& window, Recorder& events) {
        const std::size_t before = events.posted.size();
        ui().PostWindowMessage(window.Id(), kMarker, 0);
        return backend.RunUntil([&] { return events.posted.size() > before; });
    }

    B backend;
    std::vector<std::string> log;
};

TYPED_TEST_SUITE(BoundaryTest, conformance::Backends);

// SetRect reports a move as the user's move would, in the coordinates
// GetRect uses; a size change alone is no move.
TYPED_TEST(BoundaryTest, AMovedWindowReportsItsMove) {
    struct Case {
        const char* what;
        bool child;
        Rect to;
        bool moves;
    } cases[] = {
        {"moved", false, Rect::FromSize(240, 180, 200, 150), true},
        {"moved and sized", false, Rect::FromSize(260, 190, 220, 170), true},
        {"sized only", false, Rect::FromSize(100, 100, 230, 160), false},
        {"child moved", true, Rect::FromSize(30, 40, 50, 20), true},
        {"child sized only", true, Rect::FromSize(10, 10, 70, 25), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder topEvents("top", this->log);
        Recorder childEvents("child", this->log);
        auto top = this->Popup(topEvents, 100);
        platform::ChildSpec spec;
        spec.parent = top.get();
        spec.rect = Rect::FromSize(10, 10, 50, 20);
        auto child = this->ui().CreateCustomView(spec, childEvents);
        ASSERT_TRUE(this->Drain(*top, topEvents));
        platform::Window& moved = c.child ? static_cast<platform::Window&>(*child) : *top;
        Recorder& events = c.child ? childEvents : topEvents;
        events.moves.clear();
        events.sizes.clear();

        moved.SetRect(c.to);
        // The window system answers a move and a size in its own time, the
        // two maybe one after the other: what counts is where it settles.
        ASSERT_TRUE(this->Drain(*top, topEvents));
        EXPECT_TRUE(this->backend.RunUntil([&] { return moved.GetRect() == c.to; }));
        if (c.moves) {
            ASSERT_FALSE(events.moves.empty());
            EXPECT_EQ(events.moves.back(), (platform::Point{c.to.left, c.to.top}));
        } else {
            EXPECT_TRUE(events.moves.empty());
        }
        EXPECT_EQ(moved.GetRect(), c.to);
    }
}

// A sorted drop-down keeps one order on every backend, whatever order the
// texts come in (server names in GBK).
TYPED_TEST(BoundaryTest, SortedDropDownKeepsOneOrder) {
    const std::string dianxin = "\xB5\xE7\xD0\xC5";      // dian xin
    const std::string shuangxian = "\xCB\xAB\xCF\xDF";   // shuang xian
    const std::string wangtong = "\xCD\xF8\xCD\xA8";     // wang tong
    struct Case {
        const char* what;
        std::vector<std::string> added;
        std::vector<std::string> shown;
    } cases[] = {
        {"case does not count", {"S2", "s10"}, {"s10", "S2"}},
        {"same in the other order", {"s10", "S2"}, {"s10", "S2"}},
        {"digits by character, before letters", {"a1", "9", "10", "1a"}, {"10", "1a", "9", "a1"}},
        {"case alone: capital first", {"b", "a", "B", "A"}, {"A", "a", "B", "b"}},
        {"punctuation first", {"a", "1", "[new]"}, {"[new]", "1", "a"}},
        {"Chinese by pinyin, after ASCII",
         {wangtong + "1", "z9", shuangxian + "2", dianxin + "3"},
         {"z9", dianxin + "3", shuangxian + "2", wangtong + "1"}},
        {"shorter first", {dianxin + "10", dianxin, dianxin + "1"}, {dianxin, dianxin + "1", dianxin + "10"}},
    };
    Recorder events("top", this->log);
    auto top = this->Popup(events, 100);
    platform::ChildSpec spec;
    spec.parent = top.get();
    spec.rect = Rect::FromSize(10, 10, 120, 200);
    spec.controlId = 1035;
    auto box = this->ui().CreateComboBox(spec, true, platform::TextStyle{});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box->Clear();
        for (const std::string& text : c.added) {
            const int at = box->AddString(text);
            ASSERT_GE(at, 0);
            EXPECT_EQ(box->GetItemText(at), text);
        }
        std::vector<std::string> shown;
        for (int i = 0; i < box->GetCount(); ++i) shown.push_back(box->GetItemText(i));
        EXPECT_EQ(shown, c.shown);
    }
}

// A key goes up from the focused window through its parent and the owner
// until a filter ends the walk; Deliver hands it to the focused window,
// Discard to nobody.
TYPED_TEST(BoundaryTest, KeysWalkTheOwnerChain) {
    struct Case {
        KeyRoute child, owned, owner;
        std::vector<std::string> log;
    } cases[] = {
        {KeyRoute::PassOn, KeyRoute::PassOn, KeyRoute::PassOn,
         {"child filters 116", "owned filters 116", "owner filters 116", "child gets 116"}},
        {KeyRoute::PassOn, KeyRoute::Deliver, KeyRoute::Discard,
         {"child filters 116", "owned filters 116", "child gets 116"}},
        {KeyRoute::PassOn, KeyRoute::Discard, KeyRoute::PassOn, {"child filters 116", "owned filters 116"}},
        {KeyRoute::PassOn, KeyRoute::PassOn, KeyRoute::Discard,
         {"child filters 116", "owned filters 116", "owner filters 116"}},
        {KeyRoute::Discard, KeyRoute::PassOn, KeyRoute::PassOn, {"child filters 116"}},
        {KeyRoute::Deliver, KeyRoute::Discard, KeyRoute::Discard, {"child filters 116", "child gets 116"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(++n));
        this->log.clear();
        Recorder ownerEvents("owner", this->log);
        Recorder ownedEvents("owned", this->log);
        Recorder childEvents("child", this->log);
        ownerEvents.route = c.owner;
        ownedEvents.route = c.owned;
        childEvents.route = c.child;
        auto owner = this->Popup(ownerEvents, 100);
        auto owned = this->Popup(ownedEvents, 350, owner->Id());
        platform::ChildSpec spec;
        spec.parent = owned.get();
        spec.rect = Rect::FromSize(10, 10, 80, 40);
        auto child = this->ui().CreateCustomView(spec, childEvents);
        ASSERT_TRUE(this->Drain(*owner, ownerEvents));
        this->log.clear();

        this->backend.PressKey(*child, kF5);
        ASSERT_TRUE(this->backend.RunUntil([&] { return !this->log.empty(); }));
        ASSERT_TRUE(this->Drain(*owner, ownerEvents));
        EXPECT_EQ(this->log, c.log);
    }
}

// Runs nest: ending the outer run while an inner one runs ends the outer only
// after the inner; EndModal before the run makes it return at once; a window
// that goes ends its run.
TYPED_TEST(BoundaryTest, NestedModalRunsEndInOrder) {
    const std::string why = this->backend.WhyNoModalLoops();
    if (!why.empty()) GTEST_SKIP() << why;
    Recorder outerEvents("outer", this->log);
    Recorder innerEvents("inner", this->log);
    auto outer = this->Popup(outerEvents, 100);
    auto inner = this->Popup(innerEvents, 350);
    int step = 0;
    const int timer = this->ui().StartTimer(10, [&] {
        switch (++step) {
            case 1:
                this->log.push_back("inner starts");
                this->ui().RunModal(*inner);
                this->log.push_back("inner ended");
                break;
            case 2:
                this->ui().EndModal(*outer);
                this->ui().EndModal(*inner);
                break;
            default:
                break;
        }
    });
    this->ui().RunModal(*outer);
    this->log.push_back("outer ended");
    this->ui().StopTimer(timer);
    EXPECT_EQ(this->log, (std::vector<std::string>{"inner starts", "inner ended", "outer ended"}));

    // Ended before it runs: returns without waiting for anything (as EndDialog
    // during WM_INITDIALOG makes DialogBox return). The guard only turns a
    // hang into a failure.
    bool guardEnded = false;
    const int guard = this->ui().StartTimer(60000, [&] {
        guardEnded = true;
        this->ui().EndModal(*inner);
    });
    this->ui().EndModal(*inner);
    this->ui().RunModal(*inner);
    this->ui().StopTimer(guard);
    EXPECT_FALSE(guardEnded);

    const int closer = this->ui().StartTimer(10, [&] { inner.reset(); });
    this->ui().RunModal(*inner);
    this->ui().StopTimer(closer);
    EXPECT_FALSE(inner);
}

// A message for a window that has gone, before or after it was posted, is
// dropped; the others still arrive, in order.
TYPED_TEST(BoundaryTest, PostingToAWindowThatHasGoneDoesNothing) {
    struct Case {
        const char* what;
        bool goneBeforePost;
    } cases[] = {{"gone before the post", true}, {"gone before delivery", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder aliveEvents("alive", this->log);
        Recorder goneEvents("gone", this->log);
        auto alive = this->Popup(aliveEvents, 100);
        auto gone = this->Popup(goneEvents, 350);
        const platform::WindowId goneId = gone->Id();
        if (c.goneBeforePost) gone.reset();
        this->ui().PostWindowMessage(goneId, 0x401, 1);
        this->ui().PostWindowMessage(alive->Id(), 0x402, 2);
        gone.reset();
        ASSERT_TRUE(this->Drain(*alive, aliveEvents));
        EXPECT_EQ(aliveEvents.posted, (std::vector<unsigned>{0x402, kMarker}));
        EXPECT_TRUE(goneEvents.posted.empty());
    }
}

// A document that has been replaced takes no more calls; the new one does.
TYPED_TEST(BoundaryTest, APageCallOnADocumentThatHasGoneFails) {
    const std::string why = this->backend.WhyNoPages();
    if (!why.empty()) GTEST_SKIP() << why;
    Recorder events("top", this->log);
    NoWebEvents webEvents;
    auto top = this->Popup(events, 100);
    platform::ChildSpec spec;
    spec.parent = top.get();
    spec.rect = Rect::FromSize(0, 0, 200, 150);
    spec.controlId = 150;
    auto view = this->ui().CreateWebView(spec, webEvents);
    const platform::DocumentId first = this->backend.LoadPage(*view, "first");
    ASSERT_NE(first, platform::kNoDocument);
    EXPECT_EQ(view->CallFunction(first, "first", {}).status, Status::Ok);
    const platform::DocumentId second = this->backend.LoadPage(*view, "second");
    ASSERT_NE(second, platform::kNoDocument);
    ASSERT_NE(second, first);

    struct Case {
        const char* what;
        platform::DocumentId document;
        const char* function;
        Status status;
    } cases[] = {
        {"the replaced page", first, "first", Status::NoDocument},
        {"the replaced page, a name the new one has", first, "second", Status::NoDocument},
        {"no document at all", platform::kNoDocument, "second", Status::NoDocument},
        {"the page now shown", second, "second", Status::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(view->CallFunction(c.document, c.function, {}).status, c.status);
    }
    EXPECT_FALSE(view->HasScript(first));
    EXPECT_TRUE(view->HasScript(second));
}

}  // namespace
