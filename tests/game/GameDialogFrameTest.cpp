// The game window's frame: hit testing, cursors, sizing limits, layout,
// painting and the focus it gives back.

#include <gtest/gtest.h>

#include "fake/FakeCanvas.h"
#include "platform/Geometry.h"
#include "game/GameWindowFixture.h"

namespace {

using namespace gamefixture;
using platform::HitTest::kBottom;
using platform::HitTest::kBottomLeft;
using platform::HitTest::kBottomRight;
using platform::HitTest::kCaption;
using platform::HitTest::kClient;
using platform::HitTest::kLeft;
using platform::HitTest::kRight;
using platform::HitTest::kTopLeft;
using platform::HitTest::kTopRight;
using platform::Rect;

// Each test runs inside Start, which sets up the dialog on the fake platform and hands it to the
// lambda; assertions then read positions, focus and drawing back from the fakes. A fresh dialog is
// maximised, so tests about the frame call RestoreNormalSize first. W(n) and H(n) are the size of
// edge piece n: 1 to 3 run along the top, 4 and 5 down the sides, 6 to 8 along the bottom, and hit
// testing, layout and painting have to agree on them.
class GameFrameTest : public ::testing::Test, public GameWindowFixture {};

TEST_F(GameFrameTest, HitTestTableAtItsBorders) {
    Start([&](CGameDialog& d) {
        d.RestoreNormalSize();
        const Rect r = Window()->GetRect();
        // The table is built from this rectangle, so a wrong start ends the test. It is the
        // minimum size centred in a 1920 by 1040 work area: (1920 - 1100) / 2 = 410 and (1040 -
        // 650) / 2 = 195.
        ASSERT_EQ(r, Rect::FromSize(410, 195, 1100, 650));
        const int midX = r.left + 500, midY = r.top + 300;
        struct Case { const char* what; int x, y, expected; };
        // Limits are inclusive: x = left + W(4) is still the left side and one pixel further is
        // client area; the right and the bottom count back the same way. Corners go before bands,
        // each with its own picture's size, so under the shorter top-right corner the top band
        // takes over.
        const Case cases[] = {
            {"top-left corner, inner edge", r.left + W(1), r.top + H(1), kTopLeft},
            {"right of the top-left corner", r.left + W(1) + 1, r.top + 1, kCaption},
            {"below the top-left corner", r.left, r.top + H(1) + 1, kLeft},
            {"top-right corner, inner edge", r.right - W(3), r.top + H(3), kTopRight},
            {"below the shorter top-right corner, still band", r.right - W(3), r.top + H(3) + 1, kCaption},
            {"bottom-left corner", r.left + W(6), r.bottom - H(6), kBottomLeft},
            {"bottom-right corner", r.right - W(8), r.bottom - H(8), kBottomRight},
            {"left side inner edge", r.left + W(4), midY, kLeft},
            {"just inside the left side", r.left + W(4) + 1, midY, kClient},
            {"right side inner edge", r.right - W(5), midY, kRight},
            {"just inside the right side", r.right - W(5) - 1, midY, kClient},
            {"bottom band inner edge", midX, r.bottom - H(7), kBottom},
            {"just above the bottom band", midX, r.bottom - H(7) - 1, kClient},
            {"top band: no top sizing border", midX, r.top, kCaption},
            {"top band lower edge", midX, r.top + H(2), kCaption},
            {"just below the top band", midX, r.top + H(2) + 1, kClient},
        };
        for (const Case& c : cases) EXPECT_EQ(d.OnHitTest({c.x, c.y}), c.expected) << c.what;

        // Maximised and full screen: neither dragged nor sized by the frame.
        d.MaximizeToWorkArea();
        EXPECT_EQ(d.OnHitTest({0, 0}), kClient);
        EXPECT_EQ(d.OnHitTest({5, 5}), kClient);
        d.RestoreNormalSize();
        d.EnterFullScreen();
        // Entered from the restored state, so the client answer below must come from full screen
        // and not from a leftover maximised flag.
        ASSERT_FALSE(d.IsMaximized());
        EXPECT_EQ(d.OnHitTest({0, 0}), kClient);
    });
}

TEST_F(GameFrameTest, CursorsFollowTheHitTestCode) {
    Start([&](CGameDialog& d) {
        using platform::Cursor;
        // kTop is listed although the top band answers kCaption: the cursor depends on the code
        // alone.
        const std::pair<int, Cursor> cases[] = {
            {kLeft, Cursor::SizeWestEast}, {kRight, Cursor::SizeWestEast},
            {platform::HitTest::kTop, Cursor::SizeNorthSouth}, {kBottom, Cursor::SizeNorthSouth},
            {kTopLeft, Cursor::SizeNorthWestSouthEast}, {kBottomRight, Cursor::SizeNorthWestSouthEast},
            {kTopRight, Cursor::SizeNorthEastSouthWest}, {kBottomLeft, Cursor::SizeNorthEastSouthWest},
            {kCaption, Cursor::Arrow}, {kClient, Cursor::Arrow},
        };
        for (const auto& [code, cursor] : cases) EXPECT_EQ(d.OnQueryCursor(code), cursor) << code;
    });
}

TEST_F(GameFrameTest, SizingKeepsTheMinimumSizeWhicheverEdgeMoves) {
    Start([&](CGameDialog& d) {
        EXPECT_EQ(d.MinTrackSize(), (platform::Size{1100, 650}));
        // This is 600 by 200, under the minimum on both axes. OnSizing keeps left and top and
        // pushes the far edges out: 600 + 1100 = 1700 and 100 + 650 = 750, even though it was the
        // left edge that moved.
        Rect dragged{600, 100, 1200, 300};  // the left edge dragged far right
        d.OnSizing(dragged);
        EXPECT_EQ(dragged, (Rect{600, 100, 1700, 750}));
        Rect wide{0, 0, 1500, 900};
        d.OnSizing(wide);
        EXPECT_EQ(wide, (Rect{0, 0, 1500, 900}));
    });

    // A work area smaller than the configured minimum lowers it.
    GameWindowFixture small;
    // Set before Start, as the dialog opens to this area. Each axis takes the lower value:
    // min(1100, 1000) = 1000 and min(650, 600) = 600.
    small.fake.ui.workArea = {0, 0, 1000, 600};
    small.Start([](CGameDialog& d) { EXPECT_EQ(d.MinTrackSize(), (platform::Size{1000, 600})); });
}

TEST_F(GameFrameTest, LayoutCountsFromTheRightEdgeAndTheServerListFromTheLeft) {
    // With a work area of exactly the minimum size, the maximised and the restored window share
    // one outer rectangle, so differences in the children's places come from the frame's sides
    // alone.
    fake.ui.workArea = {0, 0, 1100, 650};
    Start([&](CGameDialog& d) {
        const int y = 4;
        // Maximised: no frame sides.
        EXPECT_EQ(Button(ButtonType::Close)->rect, Rect::FromSize(1072, y, kButtonWidth, kButtonHeight));
        EXPECT_EQ(Button(ButtonType::ServerList)->rect, Rect::FromSize(404, y, kButtonWidth, kButtonHeight));
        const int x18 = 1100 - 252;
        // 848 is the record's x counted from the right edge; the box stands 20 to its left and 3
        // lower, at (828, 7).
        EXPECT_EQ(StartCheckBox()->rect, Rect::FromSize(x18 - 20, y + 3, 14, 14));
        EXPECT_EQ(Browser()->rect, Rect::FromSize(0, H(2), 1100, 650 - H(2)));

        // Restored to the same size: inside the frame's sides.
        d.RestoreNormalSize();
        d.LayoutChildren();
        EXPECT_EQ(Window()->rect, Rect::FromSize(0, 0, 1100, 650));
        EXPECT_EQ(Button(ButtonType::Close)->rect, Rect::FromSize(1072 - W(5), y, kButtonWidth, kButtonHeight));
        // The left-counted button moves in by the left side, W(4); the right-counted children move
        // in by the right side, W(5).
        EXPECT_EQ(Button(ButtonType::ServerList)->rect, Rect::FromSize(404 + W(4), y, kButtonWidth, kButtonHeight));
        EXPECT_EQ(StartCheckBox()->rect, Rect::FromSize(x18 - W(5) - 20, y + 3, 14, 14));
        EXPECT_EQ(Browser()->rect, Rect::FromSize(W(4), H(2), 1100 - W(4) - W(5), 650 - H(2) - H(7)));
    });
}

TEST_F(GameFrameTest, SizeChangesLayOutOnlyOnceReadyAndNotInFullScreen) {
    Start([&](CGameDialog& d) {
        d.RestoreNormalSize();
        EXPECT_TRUE(d.IsLayoutReady());
        Window()->SetRect(Rect::FromSize(100, 100, 1300, 700));
        EXPECT_EQ(Button(ButtonType::Close)->rect.left, 1300 - 28 - W(5));
        d.EnterFullScreen();
        const Rect before = Button(ButtonType::Close)->rect;
        Window()->SetRect(Rect::FromSize(0, 0, 1500, 800));
        EXPECT_EQ(Button(ButtonType::Close)->rect, before);
    });
}

TEST_F(GameFrameTest, ExtremeSkinPositionsStayInRange) {
    EXPECT_EQ(platform::ClampedSum(INT_MAX, 10), INT_MAX);
    EXPECT_EQ(platform::ClampedSum(INT_MIN, -10), INT_MIN);
    EXPECT_EQ(platform::ClampedSum(1100, -28), 1072);
    GameSkin skin;
    // Type 7 is placed from the right and type 13 from the left. 1100 + 2147483647 is held at
    // INT_MAX before W(5) comes off; taken off first, the result would be INT_MAX itself.
    skin.buttons = {"type=7\r\nx=2147483647\r\ny=4\r\nimage=9\r\n", "type=13\r\nx=-2147483648\r\ny=4\r\nimage=9\r\n"};
    Start([&](CGameDialog& d) {
        d.RestoreNormalSize();
        d.LayoutChildren();
        EXPECT_EQ(Button(ButtonType::Minimize)->rect.left, INT_MAX - W(5));
        EXPECT_EQ(Button(ButtonType::ServerList)->rect.left, INT_MIN + W(4));
    }, skin);
}

TEST_F(GameFrameTest, PaintDrawsTheFrameForEachMode) {
    AnswerUserName(R"({"errno":"0","data":{"user_name":"Ann"}})");
    Start([&](CGameDialog& d) {
        // The prepared name arrives at this call; without it the last text would be absent from
        // the list.
        AnswerRequests();
        d.RestoreNormalSize();
        fake::FakeCanvas canvas;
        Window()->events->OnPaint(canvas);
        const auto picture = [](int n, const Rect& r) {
            return "picture " + std::to_string(W(n)) + "x" + std::to_string(H(n)) + " " + fake::Describe(r) +
                   " mode 1";
        };
        const int w = 1100, h = 650;
        // The list is compared whole, so the drawing order counts as well: eight frame pieces,
        // then the title's background, the title and the name. Bands fill what the corners leave,
        // as piece 2 does from W(1) to w - W(3).
        const std::vector<std::string> expected = {
            picture(1, {0, 0, W(1), H(1)}),
            picture(3, {w - W(3), 0, w, H(3)}),
            picture(2, {W(1), 0, w - W(3), H(2)}),
            picture(4, {0, H(1), W(4), h - H(6)}),
            picture(5, {w - W(5), H(3), w, h - H(8)}),
            picture(6, {0, h - H(6), W(6), h}),
            picture(8, {w - W(8), h - H(8), w, h}),
            picture(7, {W(6), h - H(7), w - W(8), h}),
            "fill (10,5,210,25) " + std::to_string(CGameDialog::kTitleBackground),
            "text 'Demo12服' (10,5,210,25) 65535 4",
            // Right-aligned, ending at the (hidden) server-list button's x.
            "text 'Ann' (304,5,404,25) 65535 6",
        };
        EXPECT_EQ(canvas.operations, expected);
        // Each frame piece is cut from its own place of the style picture.
        EXPECT_EQ(canvas.pictures[0]->At(0, 0), StylePixel(0, 0));
        // Pictures are indexed in drawing order, so the third is piece 2, cut from x = W(1) + 2 of
        // the style picture.
        EXPECT_EQ(canvas.pictures[2]->At(0, 0), StylePixel(W(1) + 2, 0));

        d.MaximizeToWorkArea();
        fake::FakeCanvas maximised;
        Window()->events->OnPaint(maximised);
        // The top band, now the whole width, stands in for the eight pieces; the title's fill and
        // the two texts make up the four.
        ASSERT_EQ(maximised.operations.size(), 4u);
        EXPECT_EQ(maximised.operations[0], picture(2, {0, 0, 1920, H(2)}));

        d.EnterFullScreen();
        fake::FakeCanvas full;
        Window()->events->OnPaint(full);
        EXPECT_TRUE(full.operations.empty());
    });
}

TEST_F(GameFrameTest, NoUserNameDrawsNoNameAndAMissingEdgePictureDrawsNothing) {
    GameSkin skin;
    // Pieces 7 and 2 have no usable picture here: of eight pieces six are drawn, and with no user
    // name answered the title is the one text left.
    skin.globals = "edgeImage7=0\r\nedgeImage2=99\r\n";
    Start([&](CGameDialog& d) {
        EXPECT_EQ(d.EdgeWidth(7), 0);
        EXPECT_FALSE(d.EdgePicture(2).IsValid());
        d.RestoreNormalSize();
        fake::FakeCanvas canvas;
        Window()->events->OnPaint(canvas);
        EXPECT_EQ(canvas.operations.size(), 6u + 2u);  // six pieces, the title fill and text
        // A band of zero height has no hit-test band: the bottom is client area.
        const Rect r = Window()->GetRect();
        EXPECT_EQ(d.OnHitTest({r.left + 500, r.bottom - 1}), kClient);
    }, skin);
}

TEST_F(GameFrameTest, ActivationGivesTheKeyboardBackToThePage) {
    Start([&](CGameDialog& d) {
        Browser()->TakeFocus();
        // Losing activation stores the focused control, here the page. ClickActive must not
        // restore it, since the click itself decides the focus; the later Active does.
        d.OnActivate(platform::Activation::Inactive);
        Button(ButtonType::Minimize)->TakeFocus();
        d.OnActivate(platform::Activation::ClickActive);
        EXPECT_EQ(fake.ui.focused, Button(ButtonType::Minimize)->id);
        d.OnActivate(platform::Activation::Active);
        EXPECT_EQ(fake.ui.focused, Browser()->id);

        // A left press on a toolbar button remembers where the focus was.
        Button(ButtonType::Refresh)->TakeFocus();
        const Rect client = Window()->GetClientRect();
        const Rect button = Button(ButtonType::Minimize)->rect;
        platform::MouseEvent press;
        press.action = platform::MouseAction::Down;
        press.button = platform::MouseButton::Left;
        press.point = {client.left + button.left + 1, client.top + button.top + 1};
        EXPECT_FALSE(d.OnPreTranslateMouse(press));
        // The page was also the earlier stored value, so ending on Refresh proves that the press
        // replaced it.
        Browser()->TakeFocus();
        d.OnActivate(platform::Activation::Active);
        EXPECT_EQ(fake.ui.focused, Button(ButtonType::Refresh)->id);
    });
}

}  // namespace
