/*
 * Starts a demo platform server in the test process on a loopback port and checks its answers over
 * real HTTP. A Query holds the raw request values, Signature hashes them and Address
 * percent-encodes them into the request path, so a test can pair one query's address with
 * another's signature. The fixture adds a temporary update folder, one kept-alive client and a log
 * that the server fills while the test waits on a condition variable. Tests that need special
 * options build their own platform, and some of them pass a null log callback.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <json/reader.h>
#include <json/value.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "game/Ccommon.h"
#include "tools/demo-platform/DemoPlatform.h"
#include "tools/demo-platform/PlatformApi.h"

namespace {

namespace fs = std::filesystem;

// The fixture passes no key in its options, so this must equal the platform's default key or the
// signed requests here are refused.
const std::string kKey = "demo-sign-key";

// Raw values, before percent-encoding. The defaults make a well-formed request for service type 1,
// and a test changes just the field it is about.
struct Query {
    std::string platform = "demo";
    std::string gkey = "demogame";
    std::string skey = "s3";
    std::string type = "1";
};

// The four values are joined with no separators, then "#" and the key. With skey "s1" and the
// other defaults the hashed text starts "demodemogames11#". Changing the order of the fields
// changes the hash.
std::string Signature(const Query& q) { return Ccommon::Md5Hex(q.platform + q.gkey + q.skey + q.type + "#" + kKey); }

// The address as the client sends it: values percent-encoded, signature over the raw values.
std::string Address(const Query& q, const std::string& sign) {
    // The signature goes in unencoded because hex digits need no escaping. An empty one still
    // leaves "sign=" in the address, which is a different case from leaving the parameter out.
    return "/api/platform?platform=" + EncodeQueryValue(q.platform) + "&gkey=" + EncodeQueryValue(q.gkey) +
           "&skey=" + EncodeQueryValue(q.skey) + "&type=" + EncodeQueryValue(q.type) + "&sign=" + sign;
}

// The log callback captures this and uses the mutex, condition variable and line list, so the
// platform has to be gone before they are. TearDown sees to that, and so does the member order,
// since members are destroyed in reverse.
class DemoPlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array, and it
        // is copied to m_updateDir only after the call.
        char pattern[] = "/tmp/demo-platform-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_updateDir = pattern;
        DemoPlatformOptions options;
        options.updateDir = m_updateDir;
        m_platform = std::make_unique<DemoPlatform>(options, [this](const std::string& line) {
            // The line arrives on a server thread while the test thread may be reading m_lines,
            // hence the lock.
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(line);
            m_changed.notify_all();
        });
        // Port 0 lets the system pick a free port, so tests can run side by side. Port() is
        // therefore read after Start.
        ASSERT_TRUE(m_platform->Start(0));
        m_client = std::make_unique<httplib::Client>("127.0.0.1", m_platform->Port());
        m_client->set_keep_alive(true);  // one connection: requests are answered and logged in order
    }

    void TearDown() override {
        // The client goes first, which closes its kept-alive connection before the platform shuts
        // down. The folder goes last, when nothing serves from it any more.
        m_client.reset();
        m_platform.reset();
        fs::remove_all(m_updateDir);
    }

    httplib::Result Get(const std::string& target) { return m_client->Get(target.c_str()); }

    Json::Value GetJson(const std::string& target) {
        const httplib::Result res = Get(target);
        Json::Value root;
        // A failed request or a status other than 200 gives a null value. Looking up a name in it
        // yields null again, so a caller's comparison fails as an ordinary expectation instead of
        // crashing.
        if (!res || res->status != 200) return root;
        std::string errors;
        std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
        reader->parse(res->body.data(), res->body.data() + res->body.size(), &root, &errors);
        return root;
    }

    // The server logs a request after answering it.
    std::vector<std::string> WaitForLines(std::size_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate is tested before sleeping, so lines logged earlier count. After 5 s the
        // wait gives up and whatever has arrived is returned, so callers must check the size
        // themselves.
        m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_lines.size() >= count; });
        return m_lines;
    }

    void WriteUpdateFile(const std::string& name, const std::string& content) {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the next request can ask for it.
        std::ofstream(m_updateDir + "/" + name, std::ios::binary) << content;
    }

    std::string m_updateDir;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    std::unique_ptr<DemoPlatform> m_platform;
    std::unique_ptr<httplib::Client> m_client;
};

TEST_F(DemoPlatformTest, SignedRequestsGetEachServiceAnswer) {
    const std::string origin = "http://127.0.0.1:" + std::to_string(m_platform->Port());
    Query q;
    // Worked out with md5sum, independently of the code under test.
    q.skey = "s1";
    // Checks this file's own Signature against the fixed value first, so the later tests can rely
    // on it.
    EXPECT_EQ(Signature(q), "44364fe7300f06c359cd1e0307cf9637");
    Json::Value root = GetJson(Address(q, "44364fe7300f06c359cd1e0307cf9637"));
    EXPECT_EQ(root["errno"], "0");
    EXPECT_EQ(root["data"]["user_name"], "演示玩家");

    q.skey = "s3";
    q.type = "2";
    root = GetJson(Address(q, Signature(q)));
    EXPECT_EQ(root["errno"], "0");
    EXPECT_EQ(root["data"]["gsurl"], origin + "/gm?skey=s3");

    q.type = "3";
    root = GetJson(Address(q, Signature(q)));
    // The size is asserted before indexing because a non-const Json::Value grows when indexed past
    // its end. Entry 4 is server 5: the list numbers servers from 1, whatever skey the query
    // carried.
    ASSERT_EQ(root["data"]["servers"].size(), 5u);
    EXPECT_EQ(root["data"]["servers"][0]["name"], "1服 晨曦");
    EXPECT_EQ(root["data"]["servers"][4]["url"], origin + "/game/enter?skey=5&uid=demo");

    // The signature is valid here, so errno "2" stands for the unknown type, apart from the "1" of
    // a bad signature.
    q.type = "9";
    EXPECT_EQ(GetJson(Address(q, Signature(q)))["errno"], "2");
}

TEST_F(DemoPlatformTest, MissingOrWrongSignatureIsRefused) {
    Query q;
    Query other = q;
    other.type = "2";
    const std::string cases[] = {
        Address(q, ""),
        Address(q, "0123456789abcdef0123456789abcdef"),
        Address(q, Signature(other)),  // signed for another type
        "/api/platform?platform=demo&gkey=demogame&skey=s3&type=1",
        "/api/platform",
    };
    for (const std::string& target : cases) {
        const httplib::Result res = Get(target);
        ASSERT_TRUE(res) << target;
        // A refusal is still HTTP 200; the error is in the JSON body.
        EXPECT_EQ(res->status, 200) << target;
        // Const, so that looking up a name cannot insert it and upset the isMember check below.
        const Json::Value root = GetJson(target);
        EXPECT_EQ(root["errno"], "1") << target;
        EXPECT_EQ(root["msg"], "bad sign") << target;
        EXPECT_FALSE(root.isMember("data")) << target;
    }
}

TEST_F(DemoPlatformTest, ValuesAreDecodedBeforeTheSignatureIsChecked) {
    Query q;
    // The value contains "&type=3". A server that decoded the query before splitting it at "&"
    // would see a second type; the type 1 answer expected below shows it did not.
    q.platform = "演 示&type=3";
    q.skey = "s=3;+";
    EXPECT_EQ(GetJson(Address(q, Signature(q)))["data"]["user_name"], "演示玩家");

    // A signature over the encoded text is not the client's signature.
    Query encoded = q;
    encoded.platform = EncodeQueryValue(q.platform);
    encoded.skey = EncodeQueryValue(q.skey);
    EXPECT_EQ(GetJson(Address(q, Signature(encoded)))["errno"], "1");
}

TEST_F(DemoPlatformTest, UpdateFilesComeFromTheFolder) {
    for (const char* name : {"/update/version.txt", "/update/client", "/update/client.sig"}) {
        const httplib::Result res = Get(name);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 404) << name;
    }
    WriteUpdateFile("version.txt", "1.2\r\n");
    // The literal is split because a hex escape takes in following hex digits, and E is one. The
    // explicit length 6 keeps the zero byte and the byte after it. These files are written after
    // Start and still served.
    WriteUpdateFile("client", std::string("\x7f" "ELF\0\x01", 6));
    EXPECT_EQ(Get("/update/version.txt")->body, "1.2\r\n");
    EXPECT_EQ(Get("/update/client")->body, std::string("\x7f" "ELF\0\x01", 6));
    EXPECT_EQ(Get("/update/client.sig")->status, 404);

    // Nothing outside the folder.
    fs::create_directory(m_updateDir + "/sub");
    // This file exists, so the 404 for its path below cannot come from an absent file.
    WriteUpdateFile("sub/secret", "x");
    for (const char* name : {"/update/..%2Fsecret", "/update/sub", "/update/.hidden", "/update/sub/secret"}) {
        EXPECT_EQ(Get(name)->status, 404) << name;
    }
}

TEST(DemoPlatformVersionText, ServedWhenTheFolderHasNoVersionFile) {
    DemoPlatformOptions options;
    options.versionText = "1.5";
    DemoPlatform platform(options, nullptr);
    ASSERT_TRUE(platform.Start(0));
    httplib::Client client("127.0.0.1", platform.Port());
    const httplib::Result res = client.Get("/update/version.txt");
    ASSERT_TRUE(res);
    // The option holds the bare version; the platform adds the CRLF.
    EXPECT_EQ(res->body, "1.5\r\n");
    EXPECT_EQ(client.Get("/update/client")->status, 404);
}

TEST(DemoPlatformBind, ListensOnLoopbackOnly) {
    // Even the name "localhost" is refused: Start fails instead of resolving it or falling back to
    // another address.
    for (const char* address : {"0.0.0.0", "192.168.1.2", "::", "localhost", ""}) {
        DemoPlatformOptions options;
        options.bindAddress = address;
        DemoPlatform platform(options, nullptr);
        EXPECT_FALSE(platform.Start(0)) << address;
    }
}

TEST(DemoPlatformBind, APortInUseIsNotShared) {
    DemoPlatform first(DemoPlatformOptions(), nullptr);
    ASSERT_TRUE(first.Start(0));
    DemoPlatform second(DemoPlatformOptions(), nullptr);
    // On Linux, two sockets that both set SO_REUSEPORT can bind one port and split its
    // connections, so the second Start has to fail outright. The first platform must stay alive
    // until then.
    EXPECT_FALSE(second.Start(first.Port()));
}

TEST_F(DemoPlatformTest, PagesCarryWhatTheClientReliesOn) {
    const httplib::Result login = Get("/login");
    ASSERT_TRUE(login);
    // These are searches for exact script text, so even respacing the page's script fails them.
    EXPECT_NE(login->body.find("'/game/enter?skey='+encodeURIComponent(server)+'&uid='"), std::string::npos);
    EXPECT_NE(login->get_header_value("Content-Type").find("utf-8"), std::string::npos);

    // Without script the form posts and is sent to the same address.
    const httplib::Result posted = m_client->Post("/login", "uid=%E5%BC%A0+%E4%B8%89&pw=x&skey=4",
                                                  "application/x-www-form-urlencoded");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 303);
    // httplib's client hands the Location header over decoded.
    EXPECT_EQ(posted->get_header_value("Location").rfind("/game/enter?skey=4&uid=张 三&t=", 0), 0u)
        << posted->get_header_value("Location");

    for (const char* page : {"/game/enter?skey=3&uid=demo", "/game/frame"}) {
        const std::string body = Get(page)->body;
        EXPECT_NE(body.find("function clientCallJs(code,x,y,shift)"), std::string::npos) << page;
        EXPECT_NE(body.find("function isReady()"), std::string::npos) << page;
    }
    const std::string game = Get("/game/enter?skey=3&uid=demo")->body;
    EXPECT_NE(game.find("document.title='ready'"), std::string::npos);
    EXPECT_NE(game.find("src=\"/game/frame\""), std::string::npos);
    // The command 2 is looked for both as a string and as a number, as the page makes both calls.
    // Entries ending in a comma are calls with further arguments.
    for (const char* call : {"JsCallClient('1')", "JsCallClient('2')", "JsCallClient(2)", "JsCallClient('4',",
                             "JsCallClient('6',", "getGsName(", "getNewMsg()", "Ri360Ziva()"}) {
        EXPECT_NE(game.find(call), std::string::npos) << call;
    }
    EXPECT_EQ(game.find("://"), std::string::npos) << "the page loads nothing from outside";

    // The ES2017 check page, reached from the game page and keeping its query.
    EXPECT_NE(game.find("<a class=\"modern\" id=\"modern\" href=\"/game/modern\">"), std::string::npos);
    // location.search includes the "?", so from skey=3 and uid=demo the link becomes
    // /game/modern?skey=3&uid=demo.
    EXPECT_NE(game.find("byId('modern').href='/game/modern'+location.search;"), std::string::npos);
    const httplib::Result modern = Get("/game/modern?skey=3&uid=demo");
    ASSERT_TRUE(modern);
    EXPECT_EQ(modern->status, 200);
    EXPECT_EQ(modern->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(modern->body.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_EQ(modern->body.find("://"), std::string::npos) << "the page loads nothing from outside";

    EXPECT_NE(Get("/gm")->body.find("e.getGsName("), std::string::npos);
    for (const char* page : {"/news", "/register", "/support?a=1&b=2"}) EXPECT_EQ(Get(page)->status, 200) << page;
}

// The browser control renders a page that declares nothing in IE7 mode: every
// page asks for the newest mode first thing in its head, and its script uses
// nothing that mode lacks except through helpers that test for it.
TEST_F(DemoPlatformTest, PagesRunInTheBrowserControlsDefaultMode) {
    const std::string compatible = "<head>\n<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">\n";
    for (const char* page : {"/login", "/game/enter?skey=3&uid=demo", "/game/frame", "/game/modern", "/gm", "/news",
                             "/register", "/support?a=1&b=2", "/missing"}) {
        const httplib::Result res = Get(page);
        ASSERT_TRUE(res) << page;
        EXPECT_NE(res->body.find(compatible), std::string::npos) << page;
        // The whole body is searched, so a helper that tests for such a member must spell it
        // without the dot.
        for (const char* lacking : {".textContent", ".addEventListener(", "JSON."}) {
            EXPECT_EQ(res->body.find(lacking), std::string::npos) << page << ": " << lacking;
        }
    }
}

// Tests of the client start it this way to see the GM chat button hidden until
// the game page names the GM.
TEST(DemoPlatformGmSilentTest, GmPageLeavesNamingToTheGamePage) {
    DemoPlatformOptions options;
    // With the default options the page does contain this call, as PagesCarryWhatTheClientReliesOn
    // checks.
    options.gmNamesOnLoad = false;
    DemoPlatform platform(options, nullptr);
    ASSERT_TRUE(platform.Start(0));
    httplib::Client client("127.0.0.1", platform.Port());
    const httplib::Result res = client.Get("/gm?skey=s3");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body.find("e.getGsName("), std::string::npos);
    EXPECT_NE(res->body.find("e.getNewMsg()"), std::string::npos);
}

// The services hang; the pages still answer, and the platform still stops
// with a request held.
TEST(DemoPlatformSilentServicesTest, ServicesTakeTheRequestAndNeverAnswer) {
    DemoPlatformOptions options;
    options.silentServices = true;
    // Declared before the platform, so they outlive it and its log callback.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> lines;
    DemoPlatform platform(options, [&](const std::string& line) {
        const std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
        changed.notify_all();
    });
    ASSERT_TRUE(platform.Start(0));
    Query q;
    const std::string api = Address(q, Signature(q));

    httplib::Client service("127.0.0.1", platform.Port());
    // Seconds, then microseconds: 300 * 1000 is 0.3 s.
    service.set_read_timeout(0, 300 * 1000);
    const httplib::Result res = service.Get(api.c_str());
    EXPECT_FALSE(res);
    // A read error means the connection was made and the answer did not come; a refused connection
    // would give another error.
    EXPECT_EQ(res.error(), httplib::Error::Read);
    {
        // The lock must end with this block. Held longer, it would block the log callback for the
        // /login request below.
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(5), [&] { return !lines.empty(); });
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "GET " + api + " silent");
    }

    // A new connection, since the first request is still being held.
    httplib::Client page("127.0.0.1", platform.Port());
    const httplib::Result login = page.Get("/login");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 200);
    platform.Stop();
}

TEST_F(DemoPlatformTest, EveryRequestIsLoggedOnOneLine) {
    Query q;
    const std::string api = Address(q, Signature(q));
    Get(api);
    Get(Address(q, "bad"));
    Get("/nowhere?x=%0Ay");
    m_client->Post("/login", "uid=a&skey=2", "application/x-www-form-urlencoded");

    const std::vector<std::string> lines = WaitForLines(4);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "GET " + api + " 200 type=1 sign=ok");
    EXPECT_EQ(lines[1], "GET " + Address(q, "bad") + " 200 type=1 sign=bad");
    // The escape is logged as it was sent; decoded, %0A would break the line in two.
    EXPECT_EQ(lines[2], "GET /nowhere?x=%0Ay 404");
    // The posted form fields are not in the line.
    EXPECT_EQ(lines[3], "POST /login 303");
    for (const std::string& line : lines) EXPECT_EQ(line.find('\n'), std::string::npos);
}

}  // namespace
