#include "platform/bridge/PageBridge.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/bridge/BridgeLimits.h"
#include "fake/FakeTextCodec.h"

namespace {

using platform::DocumentId;
using Status = platform::ScriptCallResult::Status;

// Marks what went through the code page conversion.
class MarkingCodec : public fake::FakeTextCodec {
public:
    // The brackets make the conversion visible: isReady arrives as <isReady>, so an unconverted or
    // twice converted string shows up in a comparison.
    std::string AnsiToUtf8(const std::string& ansi) override { return "<" + ansi + ">"; }
};

// An engine whose UI loop, while a caller waits, runs the steps a test queued.
class FakeEngine : public bridge::BridgeEngine {
public:
    // One call as the engine received it, with its text already parsed so that tests can look at
    // single members.
    struct Sent {
        bool top;
        std::uint64_t id;
        Json::Value call;
    };
    std::vector<Sent> sent;
    std::deque<std::function<void()>> loop;

    void SendToTop(std::uint64_t id, const std::string& call) override { Record(true, id, call); }
    void SendToFrame(std::uint64_t id, const std::string& call) override { Record(false, id, call); }
    // Checks done before each step, so steps left over after the answer stay queued. The time
    // limit is ignored: an empty loop counts as time run out, which keeps the tests fast and
    // repeatable.
    bool WaitUntil(const std::function<bool()>& done, int) override {
        while (!done()) {
            if (loop.empty()) return false;  // nothing more comes: the time runs out
            // The step is taken out of the queue before it runs, so it may queue further steps
            // without disturbing itself.
            const std::function<void()> step = std::move(loop.front());
            loop.pop_front();
            step();
        }
        return true;
    }

private:
    void Record(bool top, std::uint64_t id, const std::string& text) {
        Json::Value call;
        Json::Reader().parse(text, call);
        sent.push_back({top, id, call});
    }
};

struct Events : platform::WebViewEvents {
    std::vector<std::string> log;
    void OnNavigateComplete(DocumentId id, const std::string& url) override {
        log.push_back("navigated " + std::to_string(id) + " " + url);
    }
    void OnDocumentComplete(DocumentId id, const std::string& url, bool top) override {
        log.push_back("complete " + std::to_string(id) + " " + url + (top ? " top" : ""));
    }
};

struct External : platform::ScriptExternal {
    std::vector<std::u16string> names{u"JsCallClient", u"getGsName"};
    // When set, points at the fixture's order list, so that invocations and replies are recorded
    // in one sequence.
    std::vector<std::string>* order = nullptr;
    std::vector<platform::ScriptCaller> callers;
    std::vector<std::vector<platform::ScriptValue>> arguments;
    std::vector<std::u16string> Names() const override { return names; }
    bool HasName(const std::u16string& name) const override {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    void Invoke(const platform::ScriptCaller& caller, const std::u16string&,
                const std::vector<platform::ScriptValue>& args) override {
        if (order) order->push_back("invoked");
        callers.push_back(caller);
        arguments.push_back(args);
    }
};

struct Handler : platform::DocHostUiHandler {
    platform::ScriptExternal* external = nullptr;
    bool ShowContextMenu() override { return true; }
    unsigned GetHostFlags() override { return 0; }
    platform::ScriptExternal* GetExternal() override { return external; }
};

class PageBridgeTest : public ::testing::Test {
protected:
    PageBridgeTest() { handler.external = &external; }

    using Sender = bridge::PageBridge::MessageSender;
    std::string Receive(const std::string& text, const Sender* sender = nullptr) {
        std::string answer = "no reply";
        bridge->Receive(
            text,
            [&answer, this](const bridge::PageBridge::Reply& reply) {
                answer = reply.refused ? reply.reason : "done";
                forged = reply.forged;
                order.push_back("replied");
            },
            sender);
        return answer;
    }
    std::string Hello(const std::string& key, const std::string& url, const std::string& origin, bool top,
                      const Sender* sender = nullptr) {
        return Receive(R"({"kind":"hello","key":")" + key + R"(","url":")" + url + R"(","origin":")" + origin +
                           R"(","top":)" + (top ? "true" : "false") + "}",
                       sender);
    }
    std::string Message(const std::string& key, const std::string& kind, const std::string& rest = "",
                        const Sender* sender = nullptr) {
        return Receive(R"({"kind":")" + kind + R"(","key":")" + key + "\"" + rest + "}", sender);
    }
    // A top page at http://game/ with the bridge key "top" and a frame "f" of origin.
    DocumentId PageWithFrame(const std::string& origin = "http://game") {
        bridge->TopStarted();
        Hello("top", "http://game/", "http://game", true);
        bridge->TopCommitted("http://game/");
        Hello("f", origin + "/frame", origin, false);
        return bridge->TopDocument() + 1;
    }

    MarkingCodec codec;
    FakeEngine engine;
    Events events;
    External external;
    Handler handler;
    std::vector<std::string> order;
    bool forged = false;  // of the last reply
    // Declared last, so it is built after the engine, events and codec it is given and destroyed
    // before them.
    std::unique_ptr<bridge::PageBridge> bridge = std::make_unique<bridge::PageBridge>(engine, events, codec);
};

TEST_F(PageBridgeTest, DocumentsFollowTheEngineAndTheirBridges) {
    bridge->TopStarted();
    EXPECT_EQ(Hello("top", "http://game/", "http://game", true), "done");  // before the commit
    bridge->TopCommitted("http://game/");
    const DocumentId top = bridge->TopDocument();
    // The hello came while no top document was committed, so the bridge has to keep it and join it
    // to the document that the commit creates.
    EXPECT_TRUE(bridge->HasScript(top));
    Hello("f", "http://game/frame", "http://game", false);
    const DocumentId frame = top + 1;
    Hello("f", "http://game/again", "http://game", false);  // a key already known counts once
    Message("f", "load", R"(,"url":"http://game/frame")");
    Message("top", "load", R"(,"url":"http://game/")");  // the top one completes with the engine's load
    bridge->TopFinished("http://game/");
    // Each document is reported as navigated once, even though f said hello twice, and the top one
    // completes once, although both its load message and TopFinished arrived.
    EXPECT_EQ(events.log, (std::vector<std::string>{"navigated 1 http://game/", "navigated 2 http://game/frame",
                                                    "complete 2 http://game/frame", "complete 1 http://game/ top"}));
    EXPECT_EQ(bridge->TrackedDocuments(), 2u);

    EXPECT_EQ(Message("f", "gone"), "done");
    EXPECT_FALSE(bridge->HasScript(frame));
    // After its gone message the frame's key is forgotten, so a late message is refused instead of
    // reviving the document.
    EXPECT_EQ(Message("f", "load"), "unknown document");
    EXPECT_EQ(Message("top", "gone"), "done");  // the top one stays the top, without script
    EXPECT_EQ(bridge->TopDocument(), top);
    EXPECT_FALSE(bridge->HasScript(top));

    events.log.clear();
    bridge->TopStarted();
    bridge->TopFinished("http://game/next");  // never committed: completes nothing
    EXPECT_TRUE(events.log.empty());
    bridge->TopCommitted("http://game/next");
    EXPECT_GT(bridge->TopDocument(), frame);  // ids are never used again
    // The commit replaced the old top document, and f had already left, so just the new one is
    // counted.
    EXPECT_EQ(bridge->TrackedDocuments(), 1u);
}

TEST_F(PageBridgeTest, APageCannotMakeTheHostKeepMoreDocuments) {
    PageWithFrame();
    // Each hello has a fresh key, so none is dropped as a repeat. The top page and its frame count
    // toward the bound as well.
    for (std::size_t i = 0; i < bridge::kMaxDocuments + 50; ++i) Hello("k" + std::to_string(i), "http://x/", "http://x", false);
    EXPECT_EQ(bridge->TrackedDocuments(), bridge::kMaxDocuments);
    bridge->EngineGone();
    EXPECT_EQ(bridge->TrackedDocuments(), 0u);
    EXPECT_EQ(Message("top", "load"), "unknown document");
}

TEST_F(PageBridgeTest, ExternalCallsAreChargedToTheDocumentThatMadeThem) {
    const DocumentId frame = PageWithFrame("null");
    const std::string call = R"(,"name":"JsCallClient","url":"http://game/page","args":[{"t":"s","v":"6"}])";
    EXPECT_EQ(Message("nobody", "external", call), "unknown document");
    EXPECT_EQ(Message("top", "external", call), "the host offers no external object here");
    ASSERT_TRUE(bridge->InstallUiHandler(bridge->TopDocument(), handler));
    ASSERT_TRUE(bridge->InstallUiHandler(frame, handler));
    EXPECT_EQ(Message("top", "external", R"(,"name":"eval","args":[])"), "Unknown name.");
    EXPECT_TRUE(external.callers.empty());

    external.order = &order;
    order.clear();
    EXPECT_EQ(Message("top", "external", call), "done");
    EXPECT_EQ(order, (std::vector<std::string>{"replied", "invoked"}));  // the call may end the view
    Message("f", "external", call);
    const Sender engineSays{1, true, "http://game/x"};
    Receive(R"({"kind":"external","key":"top","name":"getGsName","url":"http://evil/","args":[]})", &engineSays);
    ASSERT_EQ(external.callers.size(), 3u);
    EXPECT_TRUE(external.callers[0].identified);
    EXPECT_EQ(external.callers[0].url, "http://game/page");
    EXPECT_FALSE(external.callers[0].opaqueOrigin);
    EXPECT_TRUE(external.callers[1].opaqueOrigin);  // a sandboxed frame: its address is not its origin
    EXPECT_EQ(external.callers[2].url, "http://game/x");  // what the engine says of the sender wins
    EXPECT_EQ(external.arguments[0].at(0).text, u"6");
    EXPECT_FALSE(bridge->InstallUiHandler(99, handler));
}

// Where the page shares the bridge's world, the engine's word on the sender
// decides: a page cannot pose as another frame, another origin or a second
// document of its own frame.
TEST_F(PageBridgeTest, TheEnginesSenderDecidesWhereTheBridgeCanBeForged) {
    const Sender top{1, true, "http://game/"};
    const Sender ad{2, false, "http://ads.example:8080/banner"};
    const Sender sandboxed{3, false, "http://game/sandboxed"};
    bridge->TopStarted();
    bridge->ChannelStarted(top.channel);
    EXPECT_EQ(Hello("top", "http://game/", "http://game", true, &top), "done");
    bridge->TopCommitted("http://game/");
    ASSERT_TRUE(bridge->InstallUiHandler(bridge->TopDocument(), handler));
    bridge->ChannelStarted(ad.channel);
    bridge->ChannelStarted(sandboxed.channel);

    struct Case {
        const char* what;
        std::string key, origin;
        bool claimsTop;
        const Sender* sender;
        const char* answer;
    };
    const Case cases[] = {
        {"a frame claiming to be the top", "a1", "http://ads.example:8080", true, &ad, "a hello from another frame"},
        {"a frame claiming the game's origin", "a2", "http://game", false, &ad, "an origin that is not the sender's"},
        {"the frame as it is", "a3", "http://ads.example:8080", false, &ad, "done"},
        {"the same frame's second hello", "a4", "http://ads.example:8080", false, &ad, "a document says hello once"},
        {"a sandboxed frame, opaque", "s1", "null", false, &sandboxed, "done"},
        {"then claiming its host's origin", "s2", "http://game", false, &sandboxed, "a document says hello once"},
        {"the top page greeting again", "t2", "http://game", true, &top, "a document says hello once"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hello(c.key, "http://anywhere/", c.origin, c.claimsTop, c.sender), c.answer) << c.what;
        EXPECT_EQ(forged, std::string(c.answer) != "done") << c.what;
    }
    EXPECT_EQ(Message("nobody", "gone", "", &ad), "unknown document");
    EXPECT_FALSE(forged);  // refused, but nobody posed as another
    // A frame removed greets no more, even where its last document never did.
    bridge->ChannelStarted(ad.channel);
    bridge->ChannelGone(ad.channel);
    EXPECT_EQ(Hello("a6", "http://anywhere/", "http://ads.example:8080", false, &ad), "a document says hello once");

    // Messages count only from the slot that greeted with their key.
    const std::string call = R"(,"name":"getGsName","url":"http://game/","args":[])";
    EXPECT_EQ(Message("top", "external", call, &ad), "not the sender's document");
    EXPECT_EQ(Message("a3", "gone", "", &sandboxed), "not the sender's document");
    EXPECT_EQ(Message("top", "external", call, &top), "done");
    ASSERT_EQ(external.callers.size(), 1u);
    EXPECT_EQ(external.callers[0].url, "http://game/");

    // A new document of a frame greets anew; the frame's address is the engine's.
    events.log.clear();
    bridge->ChannelStarted(ad.channel);
    const Sender moved{2, false, "http://ads.example:8080/next"};
    EXPECT_EQ(Hello("a5", "http://forged/", "http://ads.example:8080", false, &moved), "done");
    ASSERT_EQ(events.log.size(), 1u);
    EXPECT_NE(events.log[0].find(" http://ads.example:8080/next"), std::string::npos) << events.log[0];
}

TEST(OriginOfAddress, IsWhatADocumentThereHas) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://Game.Example/path?q", "http://game.example"},
        {"HTTPS://game:443/", "https://game"},
        {"http://game:80/x", "http://game"},
        {"http://game:8080", "http://game:8080"},
        {"http://user:pw@game:81/", "http://game:81"},
        {"http://[::1]:18765/a", "http://[::1]:18765"},
        {"http://[::1]/a", "http://[::1]"},
        {"about:blank", "null"},
        {"data:text/html,<p>", "null"},
        {"file:///C:/game.html", "null"},
        {"http:///nohost", "null"},
        {"", "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(bridge::OriginOfAddress(c.first), c.second) << c.first;
}

TEST_F(PageBridgeTest, CallsGoToTheirDocumentAndWaitForItsAnswer) {
    const DocumentId frame = PageWithFrame();
    const DocumentId top = bridge->TopDocument();

    // The step must be queued before Call, which does not return until it is answered. By the time
    // the step runs, the last entry in engine.sent is the call being waited for.
    engine.loop.push_back([this] { bridge->TopAnswered(engine.sent.back().id, nullptr); });
    EXPECT_EQ(bridge->Call(top, "f", {}).status, Status::Failed);  // no bridge there yet

    const std::string ok = R"({"status":"ok","value":{"t":"s","v":"x"}})";
    engine.loop.push_back([this, &ok] { bridge->TopAnswered(engine.sent.back().id, &ok); });
    const platform::ScriptCallResult answered = bridge->Call(top, "isReady", {"a", "b"});
    EXPECT_EQ(answered.status, Status::Ok);
    EXPECT_EQ(answered.value.text, u"x");
    // Use this reference only before the next call is sent, because another push_back may move the
    // vector's elements.
    const FakeEngine::Sent& toTop = engine.sent.back();
    EXPECT_TRUE(toTop.top);
    EXPECT_EQ(toTop.call["key"].asString(), "top");
    EXPECT_EQ(toTop.call["name"].asString(), "<isReady>");
    EXPECT_EQ(toTop.call["args"][1].asString(), "<b>");

    // A frame's answer comes as its bridge's message; another document's is no answer.
    engine.loop.push_back([this] {
        // This carries the right id under the wrong key. Were it accepted, the call would end here
        // without a value, and the 4 from the next step would not be seen.
        Message("top", "result", R"(,"id":)" + std::to_string(engine.sent.back().id) + R"(,"status":"ok")");
    });
    engine.loop.push_back([this] {
        Message("f", "result",
                R"(,"id":)" + std::to_string(engine.sent.back().id) + R"(,"status":"ok","value":{"t":"i","v":4})");
    });
    const platform::ScriptCallResult fromFrame = bridge->Call(frame, "count", {});
    EXPECT_EQ(fromFrame.status, Status::Ok);
    EXPECT_EQ(fromFrame.value.integer, 4);
    EXPECT_FALSE(engine.sent.back().top);
    EXPECT_EQ(engine.sent.back().call["origin"].asString(), "http://game");

    struct Case {
        const char* what;
        // Runs while the caller waits. When null, the loop is empty and the wait gives up.
        std::function<void()> meanwhile;
        Status status;
    };
    const Case cases[] = {
        {"no window addressed", [this] { bridge->Routed(engine.sent.back().id, false); }, Status::Failed},
        {"no answer in time", nullptr, Status::Failed},
        {"the frame went", [this] { Message("f", "gone"); }, Status::NoDocument},
    };
    // The case in which the frame goes has to stay last: it removes the document the others call,
    // and the check after the loop relies on its being gone.
    for (const Case& c : cases) {
        if (c.meanwhile) engine.loop.push_back(c.meanwhile);
        EXPECT_EQ(bridge->Call(frame, "f", {}).status, c.status) << c.what;
        // Keeps a step that one call did not use from running inside the next.
        engine.loop.clear();
    }
    EXPECT_EQ(bridge->Call(frame, "f", {}).status, Status::NoDocument);
    EXPECT_EQ(bridge->Call(12345, "f", {}).status, Status::NoDocument);
}

TEST_F(PageBridgeTest, AnOpaqueFrameIsNeverAddressed) {
    const DocumentId frame = PageWithFrame("null");
    const std::size_t before = engine.sent.size();
    // Call and Post must both refuse before they reach the engine, since the text they send
    // contains the document's key.
    EXPECT_EQ(bridge->Call(frame, "f", {}).status, Status::NoScript);
    EXPECT_EQ(bridge->Post(frame, "f", {}).status, Status::NoScript);
    EXPECT_EQ(engine.sent.size(), before);  // its key is told to nobody
}

TEST_F(PageBridgeTest, ANewPageOrTheBridgesEndLetsAWaitingCallerGo) {
    const DocumentId frame = PageWithFrame();
    // The commit drops the old page together with its frames, so the caller gets NoDocument during
    // the wait and does not have to run out its time.
    engine.loop.push_back([this] { bridge->TopCommitted("http://game/other"); });
    EXPECT_EQ(bridge->Call(frame, "f", {}).status, Status::NoDocument);

    // The view (and its bridge) may end while the loop runs under a caller.
    const DocumentId next = PageWithFrame();
    // Resetting the owning pointer leaves it null, so the call is made through a plain pointer to
    // the same object.
    bridge::PageBridge* waiting = bridge.get();
    // The bridge is destroyed inside its own Call. The engine tests done once more after this
    // step, so neither that test nor the rest of Call may touch the bridge's members. The
    // fixture's bridge is null from here on.
    engine.loop.push_back([this] { bridge.reset(); });
    EXPECT_EQ(waiting->Call(next, "f", {}).status, Status::NoDocument);
}

TEST_F(PageBridgeTest, PostedCallsReturnAtOnceAndTheirAnswersFindNoTaker) {
    const DocumentId frame = PageWithFrame();
    // The loop is empty, so this would fail if Post waited for an answer; Ok means only that the
    // call was sent.
    EXPECT_EQ(bridge->Post(frame, "f", {"1"}).status, Status::Ok);
    ASSERT_EQ(engine.sent.size(), 1u);
    // The answer is still taken as a proper message from a known document, although nobody waits
    // for this id. The late routing notice on the next line must be harmless too.
    EXPECT_EQ(Message("f", "result", R"(,"id":)" + std::to_string(engine.sent[0].id) + R"(,"status":"ok")"), "done");
    bridge->Routed(engine.sent[0].id, false);
    EXPECT_EQ(bridge->Post(bridge->TopDocument(), "f", {}).status, Status::Ok);
    EXPECT_TRUE(engine.sent.back().top);
}

}  // namespace
