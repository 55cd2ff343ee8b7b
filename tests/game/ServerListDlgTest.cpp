// The server switch panel: its layout, the server list from the platform, the
// switch to another server with its title, the keys it lets through, and the
// log-out.

#include "game/ServerListDlg.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fake/FakeCanvas.h"
#include "game/GameWindowFixture.h"
#include "support/HostileJson.h"

namespace {

using namespace gamefixture;
using platform::Rect;

constexpr const char* kLogin = "http://127.0.0.1:18765/login";

// The fake finds an answer by the whole signed address, so the skey here must be the one the
// window holds when the panel asks.
std::string ServerListAddress(const char* skey) { return ServiceAddress(PlatformService::kServerList, skey); }

std::string Server(const std::string& name, const std::string& url) {
    return "{\"name\":\"" + name + "\",\"url\":\"" + url + "\"}";
}

// The status is raw JSON: the default keeps its inner quotes and is the text "0", while passing
// "0" gives the number 0, which the panel refuses.
std::string ServersAnswer(const std::vector<std::string>& servers, const std::string& status = "\"0\"") {
    std::string list;
    for (const std::string& s : servers) list += (list.empty() ? "" : ",") + s;
    return "{\"errno\":" + status + ",\"data\":{\"servers\":[" + list + "]}}";
}

// Server 7 gets a host starting with s7 and skey=7, so the address differs from server to server
// in both places.
std::string GameUrl(int server) {
    return "http://s" + std::to_string(server) + ".game.velmoraquillon.com/play?skey=" + std::to_string(server) + "&x=1";
}

// Kept apart from the gtest base class so that one test body can make several independent game
// windows, one for each skin or answer it tries.
class ServerPanelHarness : public GameWindowFixture {
public:
    // Call this before the requests are answered. The skey is "s1" while the game window is made
    // but not run, and "s12" once it was started with the usual start address.
    void AnswerServers(const std::string& body, int status = 200, const char* skey = "s1") {
        fake.http.answers[ServerListAddress(skey)].status = status;
        fake.http.answers[ServerListAddress(skey)].body = body;
    }

    // A panel of a game window that is made but not run, in a window of its
    // own; the server list request is answered unless told otherwise.
    CSERVERLISTDLG& MakePanel(const GameSkin& skin = GameSkin(), bool answered = true) {
        // The order matters: the skin must be installed before the game window is made, and the
        // panel needs that window and a parent to be created in. Creating the panel leaves its
        // list request waiting until AnswerRequests.
        EXPECT_TRUE(Install(skin));
        Make();
        m_parent = fake.ui.CreatePopupWindow({}, m_parentEvents);
        m_panel = std::make_unique<CSERVERLISTDLG>(fake);
        EXPECT_TRUE(m_panel->Create(*dialog, m_parent.get()));
        if (answered) AnswerRequests();
        return *m_panel;
    }

    // The panel of a running game window, made by its server-list button, once
    // the services have answered.
    CSERVERLISTDLG& OpenPanel(CGameDialog& d) {
        // The panel already exists at this point, made together with the game window; the toggle
        // shows it, and answering afterwards fills the list.
        d.ToggleServerList();
        AnswerRequests();
        return *d.ServerPanel();
    }

    template <class T>
    T* Control(fake::WindowKind kind, int controlId) const {
        // Looks through all windows of this harness's fake UI, so the kind and the control id
        // together have to single out the control.
        return fake.ui.Find<T>(kind, controlId);
    }
    fake::FakeComboBox* List() const { return Control<fake::FakeComboBox>(fake::WindowKind::ComboBox, 1035); }
    fake::FakeLabel* Label(int id) const { return Control<fake::FakeLabel>(fake::WindowKind::Label, id); }
    fake::FakeCustomView* SwitchButton() const {
        return Control<fake::FakeCustomView>(fake::WindowKind::CustomView, 1036);
    }
    // Chooses the server of that name in the drop-down.
    void Choose(const std::string& name) {
        // Turns the name into a position in the drop-down. Of two equal names the first is chosen;
        // a name that is not there gives the item count, one past the last entry.
        const auto& items = List()->items;
        List()->SetCurSel(static_cast<int>(std::find(items.begin(), items.end(), name) - items.begin()));
    }

    // Members are destroyed in reverse order: the panel goes before its parent window, and the
    // parent before the events it was created with. Keep this order when adding members.
    platform::WindowEvents m_parentEvents;
    std::unique_ptr<platform::TopWindow> m_parent;
    std::unique_ptr<CSERVERLISTDLG> m_panel;
};

class ServerPanelTest : public ::testing::Test, public ServerPanelHarness {};

// The servers of the running game window's tests (skey s12 after the start).
const std::vector<std::string> kServers = {
    Server("S7", GameUrl(7)),
    Server("S3", GameUrl(3)),
    Server("S9", GameUrl(9)),
};

TEST_F(ServerPanelTest, LaysOutTheTemplateInPixels) {
    // Sizes round half up: 219 * 6 / 4 = 328.5 becomes 329, and 44 * 13 / 8 = 71.5 becomes 72.
    MakePanel();
    // 219 x 44 dialog units at 6 x 13 pixels per 4 x 8 units.
    EXPECT_EQ(m_panel->PanelSize(), (platform::Size{329, 72}));
    fake::FakeCustomView* panel = Control<fake::FakeCustomView>(fake::WindowKind::CustomView, 235);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parent, m_parent.get());
    EXPECT_EQ(panel->rect, Rect::FromSize(0, 0, 329, 72));
    EXPECT_FALSE(panel->visible);  // the game window places and shows it

    struct Expected {
        int id;
        Rect rect;
        std::string text;
        platform::Color color;
        platform::Color background;
        bool centered, notify;
    };
    // The log-out label 1037 is the one that reports clicks. Label 1038, for the current server's
    // name, is the one that is centred, and it starts empty because this game window has not been
    // run.
    const Expected labels[] = {
        {1032, {12, 13, 119, 26}, "您当前所在的区服 :", 0x005FA5D4, 0, false, false},
        {1034, {14, 41, 107, 54}, "选择其他服务器 :", 0x005FA5D4, 0, false, false},
        {1037, {288, 13, 321, 26}, "[注销]", 0x00AAE1FF, 0, false, true},
        {1038, {120, 13, 243, 26}, "", 0x00FFFFFF, 0, true, false},  // no server known yet
    };
    for (const Expected& e : labels) {
        fake::FakeLabel* label = Label(e.id);
        ASSERT_NE(label, nullptr) << e.id;
        EXPECT_EQ(label->parent, panel) << e.id;
        EXPECT_EQ(label->rect, e.rect) << e.id;
        EXPECT_EQ(label->text, e.text) << e.id;
        EXPECT_EQ(label->style.text, e.color) << e.id;
        EXPECT_EQ(label->style.background, e.background) << e.id;
        EXPECT_TRUE(label->style.transparent) << e.id;
        EXPECT_EQ(label->style.centered, e.centered) << e.id;
        EXPECT_EQ(label->style.notify, e.notify) << e.id;
    }
    ASSERT_NE(List(), nullptr);
    // The control sorts its own items, so the panel has to keep its server records in the same
    // order as the control.
    EXPECT_TRUE(List()->sorted);
    EXPECT_EQ(List()->rect, (Rect{120, 37, 246, 353}));  // the height is the dropped-down list's
    EXPECT_EQ(List()->style.text, 0u);
    EXPECT_EQ(List()->style.background, 0x00FFFFFFu);
    ASSERT_NE(SwitchButton(), nullptr);
    EXPECT_EQ(SwitchButton()->rect, (Rect{255, 36, 324, 59}));
    EXPECT_EQ(SwitchButton()->text, "换 服");

    fake::FakeCanvas canvas;
    panel->events->OnPaint(canvas);
    // The fake canvas writes colours as decimal numbers. The background comes first, then four
    // strips 2 pixels thick: top, right, left and bottom, which would be hidden if painted before
    // it.
    const std::string frame = std::to_string(0x0021252A);
    EXPECT_EQ(canvas.operations, (std::vector<std::string>{"fill (0,0,329,72) 0", "fill (0,0,329,2) " + frame,
                                                           "fill (327,0,329,72) " + frame,
                                                           "fill (0,0,2,72) " + frame, "fill (0,70,329,72) " + frame}));
}

// A larger label font makes a larger panel: the labels keep room for their text.
TEST_F(ServerPanelTest, DialogUnitsFollowTheLabelsFont) {
    // Has to be set before the panel is made, since its layout is worked out then. The width is
    // now 219 * 8 / 4 = 438 and the height 44 * 16 / 8 = 88. The log-out label starts at unit 192,
    // so its left edge moves from 288 to 384.
    fake.ui.dialogBaseUnits = {8, 16};
    MakePanel();
    EXPECT_EQ(m_panel->PanelSize(), (platform::Size{438, 88}));
    fake::FakeLabel* logOut = Label(1037);
    ASSERT_NE(logOut, nullptr);
    EXPECT_EQ(logOut->rect, (Rect{384, 16, 428, 32}));
}

TEST_F(ServerPanelTest, SwitchButtonWearsTheEighteenthPicture) {
    // The fixture's skin has 10 pictures: the button keeps its plain face.
    MakePanel();
    // The caption is looked for in the last operation, because text painted earlier would be
    // covered by the button's face.
    fake::FakeCanvas plain;
    SwitchButton()->events->OnPaint(plain);
    EXPECT_TRUE(plain.pictures.empty());
    EXPECT_NE(plain.operations.back().find("'换 服'"), std::string::npos);
    EXPECT_NE(plain.operations.back().find(std::to_string(0x00AAE1FF)), std::string::npos);

    // A fresh harness, because the skin is read before the panel exists and the first panel
    // already has its plain button.
    ServerPanelHarness eighteen;
    GameSkin skin;
    skin.globals = "picCount=18\r\n";
    // Numbering goes on from the fixture's ten pictures. Picture 18 lies at x = 18 * 10 = 180, y =
    // 200, and the different x values would reveal a button wearing a neighbouring picture.
    for (int n = 11; n <= 18; ++n) {
        skin.globals += "[gamePic" + std::to_string(n) + "]\r\nx=" + std::to_string(n * 10) +
                        "\r\ny=200\r\nwidth=30\r\nheight=12\r\ninterval=3\r\n";
    }
    eighteen.MakePanel(skin);
    fake::FakeCanvas skinned;
    eighteen.SwitchButton()->events->OnPaint(skinned);
    ASSERT_FALSE(skinned.pictures.empty());
    EXPECT_EQ(skinned.pictures.front()->At(0, 0), StylePixel(180, 200));
    EXPECT_EQ(skinned.pictures.front()->width, 30);
    EXPECT_NE(skinned.operations.front().find("mode 1"), std::string::npos);
    // Pressed: the image one picture height and interval lower.
    eighteen.SwitchButton()->Press();
    fake::FakeCanvas pressed;
    eighteen.SwitchButton()->events->OnPaint(pressed);
    ASSERT_FALSE(pressed.pictures.empty());
    // The pressed image starts at 200 + 12 + 3 = 215: the picture's y plus its height plus the
    // interval.
    EXPECT_EQ(pressed.pictures.front()->At(0, 0), StylePixel(180, 215));
}

TEST_F(ServerPanelTest, ListComesFromTheServiceInTheDropDownsOrder) {
    // Arrival order differs from the sorted order, so indexes that drift show.
    AnswerServers(ServersAnswer({
        Server("Zeta 9", "http://z.velmoraquillon.com/9"),
        Server("Alpha 1", "http://a.velmoraquillon.com/1"),
        "{\"name\":\"no url\"}",
        "{\"name\":5,\"url\":\"http://n.velmoraquillon.com/\"}",
        Server("Ftp", "ftp://f.velmoraquillon.com/"),
        Server("", "http://empty.velmoraquillon.com/"),
        "\"just a text\"",
        Server("Mid 5", "HTTPS://m.velmoraquillon.com/5"),
        Server("\\u9f99\\u57ce", "http://l.velmoraquillon.com/cn"),
        Server("Alpha 1", "http://a.velmoraquillon.com/other"),
        // Outside the game domain: the page would stay invisible.
        Server("Beta", "http://elsewhere.example/?x=.velmoraquillon.com"),
        Server("Gamma", "http://velmoraquillon.com@evil.example/"),
    }));
    // Five of the twelve entries remain. An entry needs a non-empty text name and a web address
    // whose host lies in the game domain. The scheme may be in capitals. "Beta" has the domain in
    // its query and "Gamma" has it in front of the "@", so neither host belongs to it.
    CSERVERLISTDLG& panel = MakePanel();
    const std::vector<std::string> sorted = {"Alpha 1", "Alpha 1", "Mid 5", "Zeta 9", "龙城"};
    EXPECT_EQ(List()->items, sorted);
    ASSERT_EQ(panel.m_servers.size(), sorted.size());
    // The two servers called "Alpha 1" keep their order of arrival, so the address ending in /1
    // stays ahead of /other.
    const std::vector<std::string> addresses = {"http://a.velmoraquillon.com/1", "http://a.velmoraquillon.com/other",
                                                "HTTPS://m.velmoraquillon.com/5", "http://z.velmoraquillon.com/9",
                                                "http://l.velmoraquillon.com/cn"};
    // Names and addresses are compared position by position, since a selection in the drop-down is
    // an index that must lead to the matching record.
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        EXPECT_EQ(panel.m_servers[i].name, sorted[i]) << i;
        EXPECT_EQ(panel.m_servers[i].address, addresses[i]) << i;
    }
}

TEST_F(ServerPanelTest, BadAnswersLeaveTheListEmpty) {
    // A server that would be accepted in a proper answer. Rows that carry it stay empty because of
    // the fault around it, not because of the server itself.
    const std::string good = Server("S1", "http://s1.velmoraquillon.com/");
    struct Case {
        const char* what;
        int status;
        std::string body;
    };
    // The errno has to be the text "0": the number 0, another text and a missing errno all leave
    // the list empty, even with a usable server in the data.
    const Case cases[] = {
        {"errno a number", 200, ServersAnswer({good}, "0")},
        {"errno not zero", 200, ServersAnswer({good}, "\"12\"")},
        {"no errno", 200, "{\"data\":{\"servers\":[" + good + "]}}"},
        {"servers not a list", 200, "{\"errno\":\"0\",\"data\":{\"servers\":" + good + "}}"},
        {"data a text", 200, "{\"errno\":\"0\",\"data\":\"servers\"}"},
        {"not json", 200, "<html>maintenance</html>"},
        {"not found", 404, ServersAnswer({good})},
        {"only non-web addresses", 200, ServersAnswer({Server("S1", "file:///etc/passwd"),
                                                       Server("S2", "javascript:alert(1)")})},
        {"only servers outside the game domain", 200,
         ServersAnswer({Server("S1", "http://s1.example/"), Server("S2", "http://evil.example/.velmoraquillon.com")})},
        {"1001 nested arrays", 200, NestedJson(1001)},
        {"a server nested 1001 deep", 200, ServersAnswer({good, NestedJson(1001, true)})},
        // A field would end at the NUL: the name would show empty, the address be cut.
        {"NUL in names and addresses", 200,
         ServersAnswer({Server("\\u0000S1", "http://s1.velmoraquillon.com/"), Server("S2", "http://s2.velmoraquillon.com\\u0000.evil/")})},
    };
    for (const Case& c : cases) {
        // A harness for each row, so servers wrongly accepted in one row cannot show up in the
        // next.
        ServerPanelHarness h;
        h.AnswerServers(c.body, c.status);
        CSERVERLISTDLG& panel = h.MakePanel();
        EXPECT_TRUE(panel.m_servers.empty()) << c.what;
        EXPECT_EQ(h.List()->GetCount(), 0) << c.what;
    }
    // No answer at all.
    CSERVERLISTDLG& panel = MakePanel();
    EXPECT_TRUE(panel.m_servers.empty());
    // The request did go out with the fixture's skey; the list is empty for want of an answer, not
    // because nothing was asked.
    EXPECT_EQ(fake.http.requests.back().url, ServerListAddress("s1"));
}

// The panel is made with the game window and asks for the list at once; its
// button shows only when the list has a server to switch to, and the panel
// names the server the game runs on. A panel that has gone gets nothing.
TEST_F(ServerPanelTest, TheButtonShowsOnceTheListHasAServer) {
    struct Case {
        const char* what;
        std::string answer;
        std::string startUrl;
        bool shown;
        std::string current;
    };
    // The panel names the current server from the list when an entry has the game's own address
    // ("S12"). Otherwise it uses the number found in the start address ("12服"), and shows nothing
    // when there is no number.
    const Case cases[] = {
        {"no answer", "", kStartUrl, false, "12服"},
        {"an empty list", ServersAnswer({}), kStartUrl, false, "12服"},
        {"servers, the game's not among them", ServersAnswer(kServers), kStartUrl, true, "12服"},
        {"servers with the game's address", ServersAnswer({Server("S7", GameUrl(7)), Server("S12", kStartUrl)}),
         kStartUrl, true, "S12"},
        {"an address without a server number", ServersAnswer(kServers), "http://s.velmoraquillon.com/play", true, ""},
    };
    for (const Case& c : cases) {
        ServerPanelHarness h;
        // An empty answer text registers nothing, so that request fails. The start address without
        // a server number leaves the skey at the fixture's "s1", and the answer must be filed
        // under that key.
        if (!c.answer.empty()) h.AnswerServers(c.answer, 200, c.startUrl == kStartUrl ? "s12" : "s1");
        h.Start(
            [&](CGameDialog& d) {
                ASSERT_NE(d.ServerPanel(), nullptr) << c.what;
                EXPECT_FALSE(d.ServerPanel()->GetWindow()->IsVisible()) << c.what;
                // Checked before the answers are let in: the panel is there from the start, but
                // the button waits for the list.
                EXPECT_FALSE(h.Button(ButtonType::ServerList)->visible) << c.what;
                h.AnswerRequests();
                EXPECT_EQ(h.Button(ButtonType::ServerList)->visible, c.shown) << c.what;
                EXPECT_EQ(h.Label(1038)->text, c.current) << c.what;
                // Full screen and back keep it as it was.
                d.ToggleFullScreen();
                // The second switch returns to the normal window, so a button that was hidden for
                // lack of servers must not come back with the others.
                d.ToggleFullScreen();
                EXPECT_EQ(h.Button(ButtonType::ServerList)->visible, c.shown) << c.what;
                // The toggle works on the panel directly and does not depend on the button, so it
                // is tried in the rows where the button stays hidden as well.
                d.ToggleServerList();
                EXPECT_TRUE(d.ServerPanel()->GetWindow()->IsVisible()) << c.what;
                d.ToggleServerList();
                EXPECT_FALSE(d.ServerPanel()->GetWindow()->IsVisible()) << c.what;
            },
            GameSkin(), c.startUrl);
    }

    ServerPanelHarness gone;
    gone.AnswerServers(ServersAnswer(kServers));
    // Leaves the list request waiting, so that the panel can be destroyed before the answer is
    // due.
    gone.MakePanel(GameSkin(), false);
    gone.m_panel.reset();
    gone.AnswerRequests();
    // The waiting request is dropped together with its panel and never reaches the fake HTTP
    // service.
    EXPECT_TRUE(gone.fake.http.requests.empty());
}

// A server that is down shows the retry page; the player can still switch.
TEST_F(ServerPanelTest, AFailedSwitchLetsThePlayerSwitchAgain) {
    AnswerServers(ServersAnswer(kServers), 200, "s12");
    Start([&](CGameDialog&) {
        AnswerRequests();
        Choose("S7");
        SwitchButton()->Click();
        EXPECT_FALSE(Button(ButtonType::Refresh)->enabled);
        // A failed load has to enable the refresh button again. A switch is refused while that
        // button is disabled, so without this the player would be stuck on the dead server.
        Browser()->FireNavigateError(GameUrl(7), platform::NavigateFailure{});
        EXPECT_TRUE(Button(ButtonType::Refresh)->enabled);
        Choose("S3");
        SwitchButton()->Click();
        EXPECT_EQ(Browser()->navigations.back(), GameUrl(3));
    });
}

TEST_F(ServerPanelTest, KeepsAtMostTenThousandServers) {
    std::vector<std::string> servers;
    // Makes 10050 servers, numbered 110049 down to 100000. The last 50 to arrive, 100049 to
    // 100000, are over the limit; they would sort first, so the front entry shows whether the
    // limit follows arrival or name. All numbers have six digits, so text order equals number
    // order.
    for (int i = 10049; i >= 0; --i) {
        const std::string n = std::to_string(100000 + i);
        servers.push_back(Server(n, "http://h.velmoraquillon.com/" + n));
    }
    AnswerServers(ServersAnswer(servers));
    CSERVERLISTDLG& panel = MakePanel();
    ASSERT_EQ(panel.m_servers.size(), CSERVERLISTDLG::kMaxServers);
    ASSERT_EQ(List()->GetCount(), 10000);
    // The first 10000 to arrive, 100050 down to 100049 - 9999, in sorted order.
    EXPECT_STREQ(panel.m_servers.front().name, "100050");
    EXPECT_STREQ(panel.m_servers.back().address, "http://h.velmoraquillon.com/110049");
    EXPECT_EQ(List()->items.front(), "100050");
}

TEST_F(ServerPanelTest, SwitchReloadsTheGameOnTheChosenServerOnce) {
    AnswerServers(ServersAnswer(kServers), 200, "s12");
    Start([&](CGameDialog& d) {
        CSERVERLISTDLG& panel = OpenPanel(d);
        ASSERT_EQ(panel.m_servers.size(), 3u);
        fake::FakeCustomView* refresh = Button(ButtonType::Refresh);
        // Starting the game has already navigated, so later checks count from here.
        const std::size_t loads = Browser()->navigations.size();

        Choose("S7");
        SwitchButton()->Click();
        EXPECT_STREQ(d.StartUrl(), GameUrl(7).c_str());
        ASSERT_EQ(Browser()->navigations.size(), loads + 1);
        EXPECT_EQ(Browser()->navigations.back(), GameUrl(7));
        // Drawing stays off and the refresh button disabled from the click until the new page has
        // loaded. The disabled button is also what blocks a second switch.
        EXPECT_FALSE(Browser()->redraw);
        EXPECT_FALSE(refresh->enabled);
        EXPECT_EQ(Label(1038)->text, "S7");
        EXPECT_GT(Label(1038)->invalidations, 0);

        // A second switch before the page has loaded is ignored.
        Choose("S3");
        SwitchButton()->Click();
        EXPECT_EQ(Browser()->navigations.size(), loads + 1);
        EXPECT_STREQ(d.StartUrl(), GameUrl(7).c_str());

        // Once the game page has loaded, switching works again.
        Browser()->LoadPage(GameUrl(7));
        EXPECT_TRUE(refresh->enabled);
        // The drop-down still holds S3 from the ignored attempt, so the click needs no new choice.
        SwitchButton()->Click();
        EXPECT_EQ(Browser()->navigations.back(), GameUrl(3));
        EXPECT_EQ(Label(1038)->text, "S3");
    });
}

TEST_F(ServerPanelTest, SwitchNeedsASelectionAndAnEnabledRefreshButton) {
    AnswerServers(ServersAnswer(kServers), 200, "s12");
    Start([&](CGameDialog& d) {
        OpenPanel(d);
        const std::size_t loads = Browser()->navigations.size();
        SwitchButton()->Click();  // nothing chosen
        EXPECT_EQ(Browser()->navigations.size(), loads);
        // Stands in for a page that is still loading. A server is chosen next, so the disabled
        // button alone must stop the switch.
        Button(ButtonType::Refresh)->enabled = false;
        Choose("S9");
        SwitchButton()->Click();
        EXPECT_EQ(Browser()->navigations.size(), loads);
        EXPECT_EQ(Label(1038)->text, "12服");
    });

    ServerPanelHarness noRefresh;
    noRefresh.AnswerServers(ServersAnswer(kServers), 200, "s12");
    GameSkin skin;
    // The line end in the compared text makes the match exact: "type=15" is removed, while a type
    // that merely begins with 15 would stay.
    skin.buttons.erase(std::remove_if(skin.buttons.begin(), skin.buttons.end(),
                                      [](const std::string& b) { return b.rfind("type=15\r\n", 0) == 0; }),
                       skin.buttons.end());
    noRefresh.Start(
        [&](CGameDialog& d) {
            ASSERT_EQ(d.FindButtonByType(ButtonType::Refresh), nullptr);
            noRefresh.OpenPanel(d);
            const std::size_t loads = noRefresh.Browser()->navigations.size();
            noRefresh.Choose("S9");
            noRefresh.SwitchButton()->Click();
            // A missing refresh button counts like a disabled one: the switch does nothing, even
            // with a server chosen.
            EXPECT_EQ(noRefresh.Browser()->navigations.size(), loads);
        },
        skin);
}

TEST_F(ServerPanelTest, TitleTakesTheServerAfterTheLastHyphen) {
    struct Case {
        const char* title;
        const char* expected;
        bool redrawnAtOnce;
    };
    // The new title is built from the skin's title, not from the text on show. "A-B-C" is cut
    // after its last hyphen into "A-B-" and "C", and "S7--" goes between them. With nothing after
    // the hyphen, "Game-" becomes "Game-S7--".
    const Case cases[] = {
        {"Game-World", "Game-S7--World", true},
        {"A-B-C", "A-B-S7--C", true},
        {"Game-", "Game-S7--", true},
        // Without a hyphen the server appended at the start is gone again.
        {"Demo", "Demo", false},
    };
    for (const Case& c : cases) {
        ServerPanelHarness h;
        h.AnswerServers(ServersAnswer(kServers), 200, "s12");
        GameSkin skin;
        skin.globals = std::string("title=") + c.title + "\r\n";
        h.Start(
            [&](CGameDialog& d) {
                h.OpenPanel(d);
                EXPECT_STREQ(d.GetTitleText(), (std::string(c.title) + "12服").c_str());
                h.Choose("S7");
                // Starting and opening the panel may already have caused redraws, so the count is
                // compared with its value just before the click.
                const int before = h.Window()->invalidations;
                h.SwitchButton()->Click();
                EXPECT_STREQ(d.GetTitleText(), c.expected) << c.title;
                EXPECT_EQ(h.Window()->invalidations > before, c.redrawnAtOnce) << c.title;
            },
            skin);
    }
}

TEST_F(ServerPanelTest, EnterAndEscapeNeitherSwitchNorClose) {
    AnswerServers(ServersAnswer(kServers), 200, "s12");
    Start([&](CGameDialog& d) {
        OpenPanel(d);
        fake::FakeCustomView* panel = Control<fake::FakeCustomView>(fake::WindowKind::CustomView, 235);
        ASSERT_TRUE(panel->visible);
        // With a server chosen and the refresh button enabled, a switch would go through, so an
        // Enter key that acted as the switch button would show up as a navigation.
        Choose("S7");
        const std::size_t loads = Browser()->navigations.size();
        for (const int key : {platform::Key::kReturn, platform::Key::kEscape}) {
            EXPECT_FALSE(fake.ui.PressKey(List()->id, {key})) << key;  // goes on to the drop-down
            EXPECT_TRUE(panel->visible) << key;
            EXPECT_EQ(Browser()->navigations.size(), loads) << key;
        }
        // Neither key ended the game window's modal loop, as Escape does in an ordinary dialog.
        EXPECT_TRUE(fake.ui.endedModals.empty());
    });
}

TEST_F(ServerPanelTest, LogOutRestartsAtTheLauncher) {
    Start([&](CGameDialog& d) {
        CSERVERLISTDLG& panel = OpenPanel(d);
        EXPECT_STREQ(panel.m_restartArguments, kLogin);
        Label(1037)->Click();
        // Logging out ends the game window's modal loop and starts the same program again, with
        // the login address as its single argument.
        EXPECT_EQ(fake.ui.endedModals, std::vector<platform::WindowId>{Window()->id});
        ASSERT_EQ(fake.system.processes.size(), 1u);
        EXPECT_EQ(fake.system.processes.front().program, fake.system.modulePath);
        EXPECT_EQ(fake.system.processes.front().arguments, std::vector<std::string>{kLogin});
    });

    // Without restart arguments (a skin without a login page) the label does nothing.
    ServerPanelHarness empty;
    empty.Start([&](CGameDialog& d) {
        CSERVERLISTDLG& panel = empty.OpenPanel(d);
        // Cleared after the panel was opened, because making the panel fills the field in.
        panel.m_restartArguments[0] = '\0';
        empty.Label(1037)->Click();
        // Without arguments both halves are skipped: the game must not close when no new process
        // takes over.
        EXPECT_TRUE(empty.fake.ui.endedModals.empty());
        EXPECT_TRUE(empty.fake.system.processes.empty());
    });
}

TEST_F(ServerPanelTest, SwitchButtonPictureIsNeverLargerThanTheSheet) {
    GameSkin skin;
    skin.globals = "picCount=18\r\n";
    // The position and interval are the lowest int values, where adding or negating could
    // overflow, and the size is far beyond the sheet. The drawn picture is cut from 3000 to the
    // sheet's 256 pixels each way.
    skin.tail = "[gamePic18]\r\nx=-2147483648\r\ny=0\r\nwidth=3000\r\nheight=3000\r\ninterval=-2147483648\r\n";
    MakePanel(skin);
    ASSERT_NE(SwitchButton(), nullptr);
    fake::FakeCanvas canvas;
    SwitchButton()->events->OnPaint(canvas);
    ASSERT_FALSE(canvas.pictures.empty());
    EXPECT_EQ(canvas.pictures.front()->width, 256);
    EXPECT_EQ(canvas.pictures.front()->height, 256);
}

}  // namespace
