// The bridge script in a current Chromium, over the chrome.webview transport a
// WebView2 engine offers: a page that calls the four names, and the host's
// call of a page function.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bridge/BridgeMessage.h"
#include "platform/bridge/BridgeScripts.h"
#include "support/HeadlessChromium.h"
#include "support/TestFiles.h"

namespace {

using Kind = bridge::BridgeMessage::Kind;
using Type = platform::ScriptValue::Type;
using Status = platform::ScriptCallResult::Status;

// Undoes the escaping of text in a dumped DOM. The ampersand entity must come last: with it first,
// an escaped "&amp;lt;" would become "&lt;" and then wrongly "<". Searching on from at + 1 keeps a
// character just put in from being read again as the start of an entity.
std::string Unescaped(std::string text) {
    for (const auto& [entity, character] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
            text.replace(at, entity.size(), character);
        }
    }
    return text;
}

// The page: the engine's stand-in channel first (as WebView2 puts it there
// before any document script), then the bridge's scripts, then the game page.
// Each message the bridge posts becomes one line of the page's output.
std::string Page() {
    // KEY only holds the place: the real key is known once the page runs, and the page copies it
    // from its first posted message before making the call.
    const std::string call = bridge::OutgoingCallText("KEY", "null", 1, "clientCallJs", {"2", "10", "20", "0"});
    // The dumped DOM is all the test reads back, so whatever it checks has to end up in the out
    // element. The page takes sent[0] as the hello, so the bridge must post that before the four
    // calls. The call text is pasted between single quotes, so its strings must stay free of
    // apostrophes and of characters that JSON escapes.
    return "<!doctype html><html><head><meta charset=utf-8><script>\n"
           "var sent = [];\n"
           "window.chrome = window.chrome || {};\n"
           "window.chrome.webview = { postMessage: function (text) { sent.push(String(text)); } };\n"
           "</script>\n<script>" + bridge::DocumentScript(bridge::WebViewMessageTransport()) + "</script>\n"
           "<script>" + bridge::PageCallScript() + "</script>\n"
           "<script>" + bridge::PageExternalScript({u"JsCallClient", u"getGsName", u"getNewMsg", u"Ri360Ziva"}) +
           "</script>\n<script>\n"
           "var got = '';\n"
           "function clientCallJs(code, x, y, shift) { got = [code, x, y, shift].join('|'); return 7; }\n"
           "class Game { async start() { return 1; } }\n"  // a page of today's script
           "window.external.JsCallClient('6', '\\u65b0\\u6807\\u9898');\n"
           "window.external.getGsName('GM');\n"
           "window.external.getNewMsg();\n"
           "window.external.Ri360Ziva(1.5, true, null, undefined, NaN, 2 ** 40, {});\n"
           "var call = JSON.parse(" + "'" + call + "'" + ");\n"
           "call.key = JSON.parse(sent[0]).key;\n"
           "var answer = window.qvBridgeTopCall(JSON.stringify(call));\n"
           "</script></head><body><pre id=out></pre><script>\n"
           "document.getElementById('out').textContent = sent.concat(['ANSWER ' + answer, 'GOT ' + got]).join('\\n');\n"
           "</script></body></html>\n";
}

// Returns the lines of the out element, or none when the element is missing, as after a failed
// browser run.
std::vector<std::string> OutputLines(const std::string& dom) {
    // The browser writes attributes back with quotes, although the page gives the id without them.
    // The 14 used below is the length of this opening tag.
    const std::size_t start = dom.find("<pre id=\"out\">");
    const std::size_t end = dom.find("</pre>", start);
    std::vector<std::string> lines;
    if (start == std::string::npos || end == std::string::npos) return lines;
    const std::string text = Unescaped(dom.substr(start + 14, end - start - 14));
    // The last line has no newline after it, so it is taken up to the end of the text and the loop
    // stops there; "a\nb" gives a and then b.
    for (std::size_t from = 0; from <= text.size();) {
        const std::size_t to = text.find('\n', from);
        lines.push_back(text.substr(from, to == std::string::npos ? std::string::npos : to - from));
        if (to == std::string::npos) break;
        from = to + 1;
    }
    return lines;
}

TEST(BridgeScriptModernEngineTest, AModernPageCallsTheFourNamesAndReceivesClientCallJs) {
    if (!HaveChromium()) GTEST_SKIP() << "chromium is not installed";
    TempDir dir;
    const std::string page = dir.Write("page.html", Page());
    const std::string dom = HeadlessChromiumDom("file://" + page, dir.File("profile"));
    const std::vector<std::string> lines = OutputLines(dom);
    ASSERT_EQ(lines.size(), 7u) << dom.substr(0, 2000);

    std::vector<bridge::BridgeMessage> messages(5);
    for (std::size_t i = 0; i < messages.size(); ++i) {
        ASSERT_TRUE(bridge::ParseBridgeMessage(lines[i], messages[i])) << lines[i];
        EXPECT_EQ(messages[i].key, messages[0].key);
    }
    EXPECT_EQ(messages[0].kind, Kind::Hello);
    EXPECT_TRUE(messages[0].top);
    EXPECT_EQ(messages[0].url, "file://" + page);
    EXPECT_FALSE(messages[0].key.empty());

    const std::u16string names[] = {u"JsCallClient", u"getGsName", u"getNewMsg", u"Ri360Ziva"};
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(messages[n + 1].kind, Kind::External);
        EXPECT_EQ(messages[n + 1].name, names[n]);
        EXPECT_EQ(messages[n + 1].url, "file://" + page);
    }
    ASSERT_EQ(messages[1].arguments.size(), 2u);
    EXPECT_EQ(messages[1].arguments[1].text, u"\u65b0\u6807\u9898");
    EXPECT_TRUE(messages[3].arguments.empty());
    const std::vector<platform::ScriptValue>& typed = messages[4].arguments;
    ASSERT_EQ(typed.size(), 7u);
    const Type types[] = {Type::R8, Type::Bool, Type::Null, Type::Empty, Type::R8, Type::R8, Type::Object};
    for (std::size_t i = 0; i < typed.size(); ++i) EXPECT_EQ(typed[i].type, types[i]) << i;
    EXPECT_EQ(typed[5].real, 1099511627776.0);

    ASSERT_EQ(lines[5].rfind("ANSWER ", 0), 0u);
    const platform::ScriptCallResult answer = bridge::ParseCallOutcome(lines[5].substr(7));
    EXPECT_EQ(answer.status, Status::Ok);
    EXPECT_EQ(answer.value.type, Type::I4);
    EXPECT_EQ(answer.value.integer, 7);
    EXPECT_EQ(lines[6], "GOT 2|10|20|0");
}

}  // namespace
