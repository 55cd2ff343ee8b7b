/*
 * Carries calls and messages between a PageBridge and the documents of a WebView2 page. Attach
 * hooks the top document's messages and, where the runtime offers it, the creation of frames; both
 * lead to Receive, which splits right-button input from bridge text. In the other direction
 * SendToTop and SendToFrame run a call as script through RunInTop and report the outcome to the
 * bridge under the same id. Attach has to come before the sends and scripts, because without
 * m_webview they end as failures. Callbacks that reach into the channel share m_alive, which
 * Detach turns false so that late answers are dropped.
 */
#include "platform/win32/webview2/WebView2BridgeChannel.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "platform/bridge/BridgeLimits.h"
#include "platform/bridge/BridgeScripts.h"
#include "platform/win32/MessagePump.h"
#include "platform/win32/WideText.h"
#include "platform/win32/webview2/WebView2Handler.h"

namespace platform::win32 {

using namespace webview2;

namespace {

// The right button reaches only the engine's own windows (another process):
// the top document tells of it, and the host routes it as its own click.
constexpr const char* kInputScript = R"JS((function () {
  'use strict';
  if (window !== window.top) return;
  var webview = window.chrome && window.chrome.webview;
  if (!webview || typeof webview.postMessage !== 'function') return;
  var post = webview.postMessage.bind(webview), stringify = JSON.stringify;
  function forward(event) {
    if (event.button !== 2) return;
    post(stringify({ kind: 'input', event: event.type, button: 2, x: event.clientX, y: event.clientY,
                     shift: event.shiftKey, ratio: window.devicePixelRatio || 1 }));
  }
  window.addEventListener('mousedown', forward, true);
  window.addEventListener('mouseup', forward, true);
})();)JS";

// Applied to a JSON string of the sheet: the document has no element yet when
// the script runs, so the sheet goes in once it has.
constexpr const char* kStyleTemplate = R"JS((function (css) {
  function add() {
    var style = document.createElement('style');
    style.textContent = css;
    (document.head || document.documentElement).appendChild(style);
  }
  if (document.documentElement) add(); else document.addEventListener('DOMContentLoaded', add);
}))JS";

// Room enough for what the input script posts; anything larger is no input.
constexpr std::size_t kMaxInputText = 512;
// A page that keeps sending what the bridge refuses fills no log.
constexpr unsigned kMaxRefusalsLogged = 20;

// The text can come straight from a page, so nesting is capped at 16 levels and the parser's
// exception becomes an ordinary false. Use value only after true, since a failed parse may leave
// it partly filled.
bool ParseJson(const std::string& text, Json::Value& value) {
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = 16;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
    } catch (const std::exception&) {
        return false;  // deeper than the limit
    }
}

// Gives a quoted and escaped literal that can be pasted into script as an expression: a"b becomes
// "a\"b", quotes included. This keeps the text data, whatever characters it holds.
std::string JsonString(const std::string& text) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, Json::Value(text));
}

// Turns a CSS coordinate into device pixels: 100.6 at ratio 1.5 is 150.9 and gives 150, as the
// cast drops the fraction. The clamp comes before the cast because converting a double outside the
// range of int is undefined. A missing, non-numeric or non-finite value gives 0.
int PixelOf(const Json::Value& value, double ratio) {
    const double pixel = value.isNumeric() ? value.asDouble() * ratio : 0.0;
    return std::isfinite(pixel) ? static_cast<int>(std::max(-32768.0, std::min(32767.0, pixel))) : 0;
}

// The input script's message, or false for any other text.
bool ParsePageInput(const std::string& text, WebView2BridgeChannel::PageInput& input) {
    // Bridge messages pass through here too, so the size and a plain search for the quoted word
    // turn most other text away before any parsing.
    if (text.size() > kMaxInputText || text.find("\"input\"") == std::string::npos) return false;
    Json::Value message;
    // The object check must come before the lookups by name, which jsoncpp allows only on an
    // object or null. A missing member then reads as null and fails the type tests below.
    if (!ParseJson(text, message) || !message.isObject() || message["kind"] != "input") return false;
    const std::string event = message["event"].isString() ? message["event"].asString() : "";
    if ((event != "mousedown" && event != "mouseup") || message["button"] != 2) return false;
    double ratio = message["ratio"].isNumeric() ? message["ratio"].asDouble() : 1.0;
    // The ratio is the page's own word, so one outside 0.25 to 8 counts as 1: with x at 80, ratio
    // 1.25 gives pixel 100, while ratio 10 leaves it at 80.
    if (!std::isfinite(ratio) || ratio < 0.25 || ratio > 8) ratio = 1.0;
    // The output is written only once every check has passed, so on false the caller's input is
    // unchanged.
    input.pressed = event == "mousedown";
    input.x = PixelOf(message["x"], ratio);
    input.y = PixelOf(message["y"], ratio);
    input.shift = message["shift"].isBool() && message["shift"].asBool();
    return true;
}

}  // namespace

WebView2BridgeChannel::WebView2BridgeChannel() = default;

WebView2BridgeChannel::~WebView2BridgeChannel() { Detach(); }

bool WebView2BridgeChannel::Attach(ICoreWebView2* webview, bridge::PageBridge& bridge, InputSink input) {
    m_webview = webview;
    m_bridge = &bridge;
    m_input = std::move(input);
    const std::shared_ptr<bool> alive = m_alive;
    // The slot and the top flag are fixed here by the registration, and the address comes from the
    // event, so nothing in the message text can choose its sender.
    auto onMessage = WebMessageReceived::Make([this, alive](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
        LPWSTR source = nullptr;
        if (*alive && args && SUCCEEDED(args->get_Source(&source))) {
            Receive({kTopChannel, true, TakeCoTaskText(source)}, args);
        }
        return S_OK;
    });
    // The removal closure below keeps its own reference, so the webview outlives the registration
    // even though m_webview owns nothing.
    ComPtr<ICoreWebView2> held = ComPtr<ICoreWebView2>::Retain(webview);
    if (!m_events.Register([&](EventRegistrationToken* token) { return webview->add_WebMessageReceived(onMessage.Get(), token); },
                           [held](EventRegistrationToken token) { held->remove_WebMessageReceived(token); })) {
        return false;
    }
    // Frames are seen from runtime 1.0.1072 on; without, their messages never arrive.
    ComPtr<ICoreWebView2_4> frames = held.As<ICoreWebView2_4>(ICoreWebView2_4::kIid);
    if (!frames) return true;
    auto onFrame = FrameCreated::Make([this, alive](ICoreWebView2*, ICoreWebView2FrameCreatedEventArgs* args) {
        if (*alive) AddFrame(args);
        return S_OK;
    });
    m_events.Register([&](EventRegistrationToken* token) { return frames->add_FrameCreated(onFrame.Get(), token); },
                      [frames](EventRegistrationToken token) { frames->remove_FrameCreated(token); });
    return true;
}

// The flag drops first, so a callback that arrives during the removals does nothing. The pointers
// are cleared last. Nothing sets the flag back to true, so a detached channel stays silent.
void WebView2BridgeChannel::Detach() {
    *m_alive = false;
    m_frames.clear();
    m_retired.clear();
    m_events.RemoveAll();
    m_bridge = nullptr;
    m_webview = nullptr;
}

void WebView2BridgeChannel::AddFrame(ICoreWebView2FrameCreatedEventArgs* args) {
    ComPtr<ICoreWebView2Frame> created;
    if (!args || FAILED(args->get_Frame(created.Out())) || !created) return;
    ComPtr<ICoreWebView2Frame2> frame = created.As<ICoreWebView2Frame2>(ICoreWebView2Frame2::kIid);
    // This runs inside the FrameCreated event and not in a handler of a destroyed frame, so the
    // retired registrations can be released here. It stands before the limit check so that they go
    // even when the new frame is turned away.
    m_retired.clear();
    // A frame without the needed interface, or beyond the limit, gets no handlers and no slot, so
    // its messages never reach the bridge.
    if (!frame || m_frames.size() >= bridge::kMaxDocuments) return;
    // Slots start at 2, since m_lastChannel begins at kTopChannel, and are not reused: a late
    // event of a destroyed frame cannot be taken for one of a newer frame.
    const std::uint64_t channel = ++m_lastChannel;
    auto events = std::make_unique<WebView2EventRegistrations>();
    const std::shared_ptr<bool> alive = m_alive;
    auto onMessage = FrameMessageReceived::Make(
        [this, alive, channel](ICoreWebView2Frame*, ICoreWebView2WebMessageReceivedEventArgs* message) {
            LPWSTR source = nullptr;
            if (*alive && message && SUCCEEDED(message->get_Source(&source))) {
                Receive({channel, false, TakeCoTaskText(source)}, message);
            }
            return S_OK;
        });
    // The slot belongs to the frame and stays the same when it navigates; ChannelStarted tells the
    // bridge that another document now speaks through it.
    auto onLoading = FrameContentLoading::Make([this, alive, channel](ICoreWebView2Frame*, ICoreWebView2ContentLoadingEventArgs*) {
        if (*alive && m_bridge) m_bridge->ChannelStarted(channel);
        return S_OK;
    });
    // Erasing the entry before ChannelGone means the bridge hears of the end of a slot at most
    // once, and a slot no longer in the map is passed over.
    auto onDestroyed = FrameDestroyed::Make([this, alive, channel](ICoreWebView2Frame*, IUnknown*) {
        // Its handlers are taken back later, never inside one of their own calls.
        auto found = *alive ? m_frames.find(channel) : m_frames.end();
        if (found != m_frames.end()) {
            m_retired.push_back(std::move(found->second));
            m_frames.erase(found);
            if (m_bridge) m_bridge->ChannelGone(channel);
        }
        return S_OK;
    });
    events->Register([&](EventRegistrationToken* token) { return frame->add_WebMessageReceived(onMessage.Get(), token); },
                     [frame](EventRegistrationToken token) { frame->remove_WebMessageReceived(token); });
    events->Register([&](EventRegistrationToken* token) { return frame->add_ContentLoading(onLoading.Get(), token); },
                     [frame](EventRegistrationToken token) { frame->remove_ContentLoading(token); });
    events->Register([&](EventRegistrationToken* token) { return frame->add_Destroyed(onDestroyed.Get(), token); },
                     [frame](EventRegistrationToken token) { frame->remove_Destroyed(token); });
    m_frames[channel] = std::move(events);
    // Its first document may have started already.
    if (m_bridge) m_bridge->ChannelStarted(channel);
}

void WebView2BridgeChannel::Receive(const bridge::PageBridge::MessageSender& sender,
                                    ICoreWebView2WebMessageReceivedEventArgs* args) {
    LPWSTR raw = nullptr;
    // TryGetWebMessageAsString fails when the page posted something other than a string, so posted
    // objects are dropped here.
    if (!m_bridge || FAILED(args->TryGetWebMessageAsString(&raw)) || !raw) return;
    const std::string text = TakeCoTaskText(raw);
    PageInput input;
    if (ParsePageInput(text, input)) {
        // Input text from a frame is swallowed: it neither reaches the sink, as its coordinates
        // would not be those of the top document, nor goes on to the bridge.
        if (sender.top && m_input) m_input(input);
        return;
    }
    // The sender lives only as long as the event call, so the answer callback gets its own copy of
    // the address.
    const std::string url = sender.url;
    m_bridge->Receive(text, [this, url](const bridge::PageBridge::Reply& answer) {
        // A document's late goodbye is refused too, and is no news.
        if (answer.forged) LogRefused(url, answer.reason);
    }, &sender);
}

// The count covers the whole life of the channel, not one page: after the twentieth line, later
// refusals go unlogged.
void WebView2BridgeChannel::LogRefused(const std::string& url, const char* reason) {
    if (m_refusalsLogged >= kMaxRefusalsLogged) return;
    ++m_refusalsLogged;
    LogLine("page", "refused a bridge message from " + LoggableAddress(url) + ": " + reason);
}

// The body is pasted in as code, while the call goes in as a string literal and arrives as the
// parameter named call. done may run before this returns, with null, when there is no webview or
// the engine refuses the script; otherwise it runs later from the message loop. After Detach a
// pending done is not called at all, which is why callers may capture this.
void WebView2BridgeChannel::RunInTop(const char* body, const std::string& call,
                                     std::function<void(const std::string*)> done) {
    const std::string script = std::string("(function (call) {") + body + "})(" + JsonString(call) + ");";
    const std::shared_ptr<bool> alive = m_alive;
    auto handler = ScriptExecuted::Make([alive, done](HRESULT error, LPCWSTR resultJson) {
        if (!*alive) return S_OK;
        if (FAILED(error) || !resultJson) {
            done(nullptr);
        } else {
            const std::string result = WideToUtf8(resultJson);
            done(&result);
        }
        return S_OK;
    });
    if (!m_webview || FAILED(m_webview->ExecuteScript(Utf8ToWide(script).c_str(), handler.Get()))) done(nullptr);
}

void WebView2BridgeChannel::SendToTop(std::uint64_t id, const std::string& call) {
    RunInTop(bridge::TopCallFunction(), call, [this, id](const std::string* result) {
        // The function's answer is JSON text, which the engine hands over as a JSON string.
        Json::Value answer;
        // After Detach a new call finds no webview and gets its null at once, without passing the
        // m_alive check, so the bridge pointer is tested here.
        if (!m_bridge) return;
        // Two layers are undone: a function returning {"ok":true} arrives as "{\"ok\":true}", and
        // this parse restores the inner text for the bridge. A script that throws or returns
        // nothing yields null, which is no string and counts as no answer.
        if (result && ParseJson(*result, answer) && answer.isString()) {
            const std::string text = answer.asString();
            m_bridge->TopAnswered(id, &text);
        } else {
            m_bridge->TopAnswered(id, nullptr);
        }
    });
}

// The script runs in the top document even for a frame. A number above 0 reports the call as
// routed; 0, null or a failure reports it as not. Only that outcome is known here, not the frame's
// answer.
void WebView2BridgeChannel::SendToFrame(std::uint64_t id, const std::string& call) {
    RunInTop(bridge::RouterFunction(), call, [this, id](const std::string* result) {
        Json::Value windows;
        if (!m_bridge) return;
        m_bridge->Routed(id, result && ParseJson(*result, windows) && windows.isNumeric() && windows.asDouble() > 0);
    });
}

// WebView2 delivers its events and answers through this thread's message loop, so a plain blocking
// wait would never see them. Other handlers, those of this class included, can therefore run
// before it returns.
bool WebView2BridgeChannel::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    return PumpMessagesUntil(done, timeoutMs);
}

// added gets an empty id on failure, possibly before this returns, and is not called if the
// channel is detached while the answer is pending.
void WebView2BridgeChannel::AddScript(const std::string& script, std::function<void(const std::wstring&)> added) {
    const std::shared_ptr<bool> alive = m_alive;
    auto handler = ScriptAdded::Make([alive, added](HRESULT error, LPCWSTR id) {
        if (*alive) added(SUCCEEDED(error) && id ? std::wstring(id) : std::wstring());
        return S_OK;
    });
    if (!m_webview || FAILED(m_webview->AddScriptToExecuteOnDocumentCreated(Utf8ToWide(script).c_str(), handler.Get()))) {
        added(std::wstring());
    }
}

bool WebView2BridgeChannel::AddDocumentScripts(int timeoutMs) {
    const std::string scripts[] = {bridge::DocumentScript(bridge::WebViewMessageTransport()),
                                   bridge::PageCallScript(), kInputScript};
    // The counters are shared, not locals held by reference, because an answer may still come
    // after a timeout has ended this call.
    auto answered = std::make_shared<int>(0);
    auto refused = std::make_shared<bool>(false);
    for (const std::string& script : scripts) {
        AddScript(script, [answered, refused](const std::wstring& id) {
            // A refusal counts as an answer too, so the wait ends as soon as all three have come
            // in instead of running to the timeout.
            ++*answered;
            if (id.empty()) *refused = true;
        });
    }
    const int expected = static_cast<int>(sizeof scripts / sizeof scripts[0]);
    return PumpMessagesUntil([answered, expected] { return *answered == expected; }, timeoutMs) && !*refused;
}

void WebView2BridgeChannel::OfferExternal(const std::vector<std::u16string>& names) {
    if (m_externalOffered && names == m_externalNames) return;
    m_externalOffered = true;
    m_externalNames = names;
    if (!m_externalScript.empty() && m_webview) m_webview->RemoveScriptToExecuteOnDocumentCreated(m_externalScript.c_str());
    m_externalScript.clear();
    // The number rises even for an empty list, so that a script still awaiting its id is
    // recognised as stale and removed. Example: names A take 1, names B take 2 before A's id is
    // known; A's id then arrives with 1 against 2 and is removed, while B's is kept.
    const unsigned generation = ++m_externalGeneration;
    if (names.empty()) return;
    AddScript(bridge::PageExternalScript(names), [this, generation](const std::wstring& id) {
        if (id.empty()) return;
        // Names changed again before the runtime answered: this one is stale.
        if (generation != m_externalGeneration) {
            if (m_webview) m_webview->RemoveScriptToExecuteOnDocumentCreated(id.c_str());
            return;
        }
        m_externalScript = id;
    });
}

// css must not be null, as it becomes a std::string. The same script is registered for later
// documents and run once in the current one, which the registration does not touch. The id is not
// kept, so a sheet cannot be withdrawn later.
void WebView2BridgeChannel::AddStyleSheet(const char* css) {
    const std::string script = std::string(kStyleTemplate) + "(" + JsonString(css) + ");";
    AddScript(script, [](const std::wstring&) {});
    auto ignored = ScriptExecuted::Make([](HRESULT, LPCWSTR) { return S_OK; });
    if (m_webview) m_webview->ExecuteScript(Utf8ToWide(script).c_str(), ignored.Get());
}

}  // namespace platform::win32
