// /game/modern in real engines: headless chromium for an engine with ES2017,
// and for one without it the same page with its modern script element made
// unparseable (what an ES5 engine sees); an ES3 parser for what the IE
// control's old document mode accepts.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/bridge/BridgeMessage.h"
#include "platform/bridge/BridgeScripts.h"
#include "support/HeadlessChromium.h"
#include "support/TestFiles.h"
#include "tools/demo-platform/DemoPlatform.h"

namespace {

const char* const kModernPage = "/game/modern?skey=3&uid=demo";
const char* const kNone = "this page needs ES2017; this engine has none";

struct ScriptElement {
    std::string openTag;  // <script id="modern">
    std::string text;
};

std::vector<ScriptElement> ScriptElements(const std::string& html) {
    std::vector<ScriptElement> scripts;
    for (std::size_t at = html.find("<script"); at != std::string::npos; at = html.find("<script", at)) {
        const std::size_t tagEnd = html.find('>', at);
        const std::size_t end = html.find("</script>", tagEnd);
        if (tagEnd == std::string::npos || end == std::string::npos) break;
        scripts.push_back({html.substr(at, tagEnd + 1 - at), html.substr(tagEnd + 1, end - tagEnd - 1)});
        at = end;
    }
    return scripts;
}

bool IsModern(const ScriptElement& script) { return script.openTag == "<script id=\"modern\">"; }

std::string Unescaped(std::string text) {
    for (const auto& [entity, character] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"},
                                            {"&quot;", "\""}, {"&amp;", "&"}}) {
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
            text.replace(at, entity.size(), character);
        }
    }
    return text;
}

// The text of the element with this id, whose content is text only.
std::string ElementText(const std::string& dom, const std::string& id) {
    const std::size_t at = dom.find(" id=\"" + id + "\"");
    if (at == std::string::npos) return "<no element " + id + ">";
    const std::size_t start = dom.find('>', at) + 1;
    return Unescaped(dom.substr(start, dom.find('<', start) - start));
}

std::string ElementClass(const std::string& dom, const std::string& id) {
    const std::size_t at = dom.find(" id=\"" + id + "\"");
    const std::size_t tag = dom.rfind('<', at);
    const std::size_t cls = dom.find("class=\"", tag);
    if (at == std::string::npos || cls == std::string::npos || cls > at) return "";
    return dom.substr(cls + 7, dom.find('"', cls + 7) - cls - 7);
}

// The check list's rows, "<name> yes|no" with the padding taken out.
std::vector<std::string> CheckRows(const std::string& dom) {
    std::vector<std::string> rows;
    const std::size_t list = dom.find(" id=\"checks\"");
    const std::size_t end = dom.find("</ul>", list);
    if (list == std::string::npos || end == std::string::npos) return rows;
    for (std::size_t at = dom.find("<li", list); at < end; at = dom.find("<li", at + 1)) {
        const std::size_t start = dom.find('>', at) + 1;
        std::string row = Unescaped(dom.substr(start, dom.find("</li>", start) - start));
        const std::size_t gap = row.find("  ");
        const std::size_t word = row.find_last_of(' ');
        if (gap != std::string::npos && gap < word) row = row.substr(0, gap) + row.substr(word);
        rows.push_back(row);
    }
    return rows;
}

class DemoModernPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_platform = std::make_unique<DemoPlatform>(DemoPlatformOptions(), [this](const std::string& line) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(line);
            m_changed.notify_all();
        });
        ASSERT_TRUE(m_platform->Start(0));
        m_client = std::make_unique<httplib::Client>("127.0.0.1", m_platform->Port());
    }

    std::string Served(const std::string& target) {
        const httplib::Result res = m_client->Get(target.c_str());
        return res && res->status == 200 ? res->body : "";
    }

    // The request log's first line that starts with prefix; empty after 5 s without.
    std::string WaitForLine(const std::string& prefix) {
        std::string found;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(5), [&] {
            for (const std::string& line : m_lines) {
                if (line.rfind(prefix, 0) == 0) found = line;
            }
            return !found.empty();
        });
        return found;
    }

    // The messages the page posted to a WebView2-like host: the served page
    // behind a stand-in chrome.webview channel and the client's bridge scripts,
    // with prelude (a script text) run before the page's own scripts.
    std::string DomBehindBridge(std::string page, const std::string& prelude, std::vector<std::string>& sent) {
        const std::string head =
            "<head>\n<script>var sent=[];window.chrome=window.chrome||{};"
            "window.chrome.webview={postMessage:function(text){sent.push(String(text));}};</script>\n"
            "<script>" + bridge::DocumentScript(bridge::WebViewMessageTransport()) + "</script>\n<script>" +
            bridge::PageExternalScript({u"JsCallClient", u"getGsName", u"getNewMsg", u"Ri360Ziva"}) +
            "</script>\n<script>" + prelude + "</script>\n";
        // Long after the verdict, in the page's virtual time.
        const std::string tail =
            "<script>setTimeout(function(){var pre=document.createElement('pre');pre.id='sent';"
            "pre.textContent=sent.join('\\n');document.body.appendChild(pre);},1000);</script>\n</body>";
        page.replace(page.find("<head>\n"), 7, head);
        page.replace(page.rfind("</body>"), 7, tail);
        const std::string dom = HeadlessChromiumDom("file://" + m_dir.Write("page.html", page), m_dir.File("profile"));
        const std::string text = ElementText(dom, "sent");
        for (std::size_t from = 0; from < text.size();) {
            const std::size_t to = text.find('\n', from);
            sent.push_back(text.substr(from, to == std::string::npos ? std::string::npos : to - from));
            from = to == std::string::npos ? text.size() : to + 1;
        }
        return dom;
    }

    TempDir m_dir;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    std::unique_ptr<DemoPlatform> m_platform;
    std::unique_ptr<httplib::Client> m_client;
};

// Faults a browser would not show here: a page's script that the IE control's
// default mode cannot parse (it would leave the page dead), and a modern
// script that needs less than it claims, or more than ES2017.
TEST_F(DemoModernPageTest, ScriptsParseAsTheEnginesTheyAreWrittenFor) {
    if (CommandOutput("NODE_PATH=/usr/share/nodejs node -e \"require('acorn')\" 2>&1 && echo found") != "found\n") {
        GTEST_SKIP() << "node with acorn (node-acorn) is not installed";
    }
    auto parse = [this](int version, const std::string& script) {
        return CommandOutput("NODE_PATH=/usr/share/nodejs node " + ShellQuoted(DEMO_TEST_DIR "/parse-script.js") +
                             " " + std::to_string(version) + " " + m_dir.Write("script.js", script) + " 2>&1");
    };
    // The parser itself: IE's old engine refuses these.
    EXPECT_NE(parse(3, "var o = {a: 1,};"), "ok\n");
    EXPECT_NE(parse(3, "x.class = 1;"), "ok\n");

    int modernScripts = 0;
    for (const char* page : {"/login", "/game/enter?skey=3&uid=demo", "/game/frame", kModernPage, "/gm", "/news",
                             "/register", "/support?a=1", "/missing"}) {
        const httplib::Result res = m_client->Get(page);
        ASSERT_TRUE(res) << page;
        const std::vector<ScriptElement> scripts = ScriptElements(res->body);
        EXPECT_FALSE(scripts.empty()) << page;
        for (const ScriptElement& script : scripts) {
            if (!IsModern(script)) {
                EXPECT_EQ(parse(3, script.text), "ok\n") << page;
                continue;
            }
            ++modernScripts;
            EXPECT_NE(parse(5, script.text), "ok\n") << page << ": the IE control's newest mode would run it";
            EXPECT_EQ(parse(2017, script.text), "ok\n") << page;
            EXPECT_NE(parse(2016, script.text), "ok\n") << page << ": needs no ES2017";
        }
    }
    EXPECT_EQ(modernScripts, 1);
}

TEST_F(DemoModernPageTest, AModernEngineRunsTheScriptAndSaysYes) {
    if (!HaveChromium()) GTEST_SKIP() << "chromium is not installed";
    const std::string dom = HeadlessChromiumDom(m_platform->Origin() + kModernPage, m_dir.File("profile"));
    ASSERT_NE(dom.find("</html>"), std::string::npos) << dom.substr(0, 2000);

    EXPECT_EQ(ElementText(dom, "verdict"), "ES2017: yes");
    EXPECT_EQ(ElementClass(dom, "verdict"), "verdict yes");
    EXPECT_NE(ElementText(dom, "ua").find("Chrome/"), std::string::npos) << ElementText(dom, "ua");
    const std::vector<std::string> rows = {"class + async/await yes", "arrow functions yes",
                                           "template literals yes", "Object.entries yes",
                                           "String.prototype.padStart yes"};
    EXPECT_EQ(CheckRows(dom), rows);
    EXPECT_NE(dom.find("href=\"/game/enter?skey=3&amp;uid=demo\""), std::string::npos);
    // The verdict reaches the platform's log, where a tester of any engine reads it.
    EXPECT_EQ(WaitForLine("GET /echo?verdict="), "GET /echo?verdict=ES2017%3A%20yes&n=1 204");
}

// What reaches the client: the verdict in a JsCallClient("6") call, through the
// bridge's chrome.webview transport as WebView2 carries it.
TEST_F(DemoModernPageTest, EachEngineTellsItsVerdictToTheClient) {
    if (!HaveChromium()) GTEST_SKIP() << "chromium is not installed";
    const std::string served = Served(kModernPage);
    ASSERT_FALSE(served.empty());
    // A syntax error at the start of the modern element: an ES5 engine's view.
    const std::string modernTag = "<script id=\"modern\">";
    ASSERT_NE(served.find(modernTag), std::string::npos) << "the modern script has an element of its own";
    std::string unparseable = served;
    unparseable.insert(unparseable.find(modernTag) + modernTag.size(), ")");

    struct Case {
        const char* what;
        std::string page;
        const char* prelude;
        std::string verdict;
        std::string verdictClass;
        std::size_t rows;
    };
    const Case cases[] = {
        {"as served", served, "", "ES2017: yes", "verdict yes", 5},
        {"no ES2017 syntax", unparseable, "", kNone, "verdict no", 0},
        // The checks are real: an engine lacking one part is told so.
        {"no padStart", served, "delete String.prototype.padStart;",
         "ES2017: partly (missing String.prototype.padStart)", "verdict no", 5},
    };
    for (const Case& c : cases) {
        std::vector<std::string> sent;
        const std::string dom = DomBehindBridge(c.page, c.prelude, sent);
        EXPECT_EQ(ElementText(dom, "verdict"), c.verdict) << c.what;
        EXPECT_EQ(ElementClass(dom, "verdict"), c.verdictClass) << c.what;
        EXPECT_EQ(CheckRows(dom).size(), c.rows) << c.what;
        EXPECT_EQ(ElementText(dom, "ua").rfind("Mozilla/", 0), 0u) << c.what;

        std::vector<bridge::BridgeMessage> calls;
        for (const std::string& line : sent) {
            bridge::BridgeMessage message;
            ASSERT_TRUE(bridge::ParseBridgeMessage(line, message)) << c.what << ": " << line;
            if (message.kind == bridge::BridgeMessage::Kind::External) calls.push_back(message);
        }
        ASSERT_EQ(calls.size(), 1u) << c.what << ": " << dom.substr(0, 3000);
        EXPECT_EQ(calls[0].name, u"JsCallClient") << c.what;
        ASSERT_EQ(calls[0].arguments.size(), 2u) << c.what;
        // The command as a string: a number would be ignored by the client.
        EXPECT_EQ(calls[0].arguments[0].type, platform::ScriptValue::Type::Bstr) << c.what;
        EXPECT_EQ(calls[0].arguments[0].text, u"6") << c.what;
        const std::string title = c.rows ? c.verdict : "ES2017: no";
        EXPECT_EQ(calls[0].arguments[1].text, std::u16string(title.begin(), title.end())) << c.what;
    }
}

}  // namespace
