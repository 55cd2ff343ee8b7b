/*
 * Drives a button on a fake platform and checks it from outside: the commands its parent gets, the
 * addresses handed to the shell, the check state and the drawing operations of a paint. The
 * fixture owns the platform and a parent window, and Make adds a button with a normal, a pushed
 * and a hover picture. Tests send input through the view behind the button, then call Paint to
 * have it draw on a fresh canvas. Messages between grouped buttons wait until RunPosted is called.
 * The mask tests at the end check the button's shape and its blended pixels.
 */
#include "toolkit/CxSkinButton.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake/FakePlatform.h"

namespace {

using platform::Rect;

constexpr int kId = 201;
constexpr unsigned kVisible = CxSkinButton::kStyleChild | CxSkinButton::kStyleVisible;
// The fake canvas reports system colours as 0x10000 + their index.
const std::string kButtonText = "65554";
// The decimal form of 0x10000 (65536) plus the index: 65556 is index 20, and the grey below is
// index 17.
const std::string kHighlight = "65556";
const std::string kGrayText = "65553";
const std::string kCentred = "37";

// Each state picture has its own height, so a drawing tells which was used.
std::unique_ptr<Picture> Image(int height, std::uint32_t pixel = 0xFF102030u) {
    auto picture = std::make_unique<Picture>();
    picture->width = 10;
    picture->height = height;
    picture->pixels.assign(picture->Area(), pixel);
    return picture;
}
// The parts are the picture's size, the rectangle it fills and the draw mode. The rectangle is the
// whole 80x20 button that Make creates, so these do not fit a button whose size has changed.
const std::string kNormal = "picture 10x1 (0,0,80,20) mode 0";
const std::string kDown = "picture 10x2 (0,0,80,20) mode 0";
const std::string kOver = "picture 10x3 (0,0,80,20) mode 0";

// Stores the shell count with each command so that a test can prove the order: {201, 1} means the
// address had already been opened when the command came.
class ParentEvents : public platform::WindowEvents {
public:
    explicit ParentEvents(fake::FakeSystem& system) : m_system(system) {}
    void OnCommand(int id) override { commands.push_back({id, m_system.shellOpened.size()}); }
    // The command id and how many shell opens had happened when it came.
    std::vector<std::pair<int, std::size_t>> commands;

private:
    fake::FakeSystem& m_system;
};

class SkinButtonTest : public testing::Test {
protected:
    SkinButtonTest() {
        platform::TopLevelSpec spec;
        spec.rect = Rect::FromSize(0, 0, 400, 300);
        parent = platform.ui.CreateColorKeyedWindow(spec, 0, parentEvents);
    }
    std::unique_ptr<CxSkinButton> Make(unsigned style = kVisible, const std::string& caption = "",
                                       int id = kId) {
        auto button = std::make_unique<CxSkinButton>(platform);
        // An ASSERT cannot be used here, because it returns without a value and this function has
        // to return the button.
        EXPECT_TRUE(button->Create(parent.get(), Rect::FromSize(10, 10, 80, 20), id, style, caption));
        // In order: the normal, down, hover, disabled, focus and mask pictures, then the draw
        // mode, the border and the margin. A later call with other values replaces these.
        button->SetStateImages(Image(1), Image(2), Image(3), nullptr, nullptr, nullptr, 0, 0, 0);
        return button;
    }
    // Usable only after Create has succeeded, since the reference comes from the button's window.
    // The cast is unchecked and relies on the fake platform having made that window.
    static fake::FakeCustomView& View(const CxSkinButton& button) {
        return *static_cast<fake::FakeCustomView*>(button.GetWindow());
    }
    // Calls the paint handler directly, so it runs whether or not a repaint was asked for, and the
    // list holds the operations of this one paint.
    static std::vector<std::string> Paint(const CxSkinButton& button) {
        fake::FakeCanvas canvas;
        View(button).events->OnPaint(canvas);
        return canvas.operations;
    }
    static std::string Text(const std::string& caption, const std::string& rect, const std::string& color) {
        return "text '" + caption + "' " + rect + " " + color + " " + kCentred;
    }

    // Keep this order: parentEvents takes a reference into platform, and the parent window uses
    // both. Destruction runs in reverse, so the window goes first. Buttons are locals of the tests
    // and are gone before any of these.
    fake::FakePlatform platform;
    ParentEvents parentEvents{platform.system};
    std::unique_ptr<platform::Window> parent;
};

// A click needs a left press that is still held at release, with the pointer over the button at
// that moment. Leaving and coming back keeps the press alive, while losing the focus ends it.
TEST_F(SkinButtonTest, ClicksReachShellAndParentOnlyWhenReleasedInside) {
    using View_ = fake::FakeCustomView;
    struct Case {
        const char* name;
        std::function<void(View_&)> act;
        std::size_t clicks;
    };
    // The last case captures this by reference, so it has to be declared before the table and live
    // as long.
    auto right = [](View_& v, platform::MouseAction action) {
        platform::MouseEvent event;
        event.action = action;
        event.button = platform::MouseButton::Right;
        v.events->OnMouse(event);
    };
    // The second argument of MoveTo says whether the pointer is over the button, and that decides,
    // not the point: a release at (5, 5), within the 80x20 area, is no click after a move with
    // false.
    const Case cases[] = {
        {"click", [](View_& v) { v.Click(); }, 1},
        {"double click is a second press", [](View_& v) { v.Click(); v.DoubleClick(); v.Release(); }, 2},
        {"released outside", [](View_& v) { v.Press(); v.MoveTo({200, 5}, false); v.Release({200, 5}); }, 0},
        {"dragged off, released where the pointer is not over it",
         [](View_& v) { v.Press(); v.MoveTo({5, 5}, false); v.Release({5, 5}); }, 0},
        {"dragged off and back",
         [](View_& v) { v.Press(); v.MoveTo({200, 5}, false); v.MoveTo({5, 5}, true); v.Release({5, 5}); }, 1},
        {"focus lost while held", [](View_& v) { v.Press(); v.events->OnFocusLost(); v.Release(); }, 0},
        {"pressed only", [](View_& v) { v.Press(); }, 0},
        {"released without a press", [](View_& v) { v.Release(); }, 0},
        {"right button", [&](View_& v) { right(v, platform::MouseAction::Down); right(v, platform::MouseAction::Up); },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one platform and one parent, so what the previous case recorded has to
        // go first.
        platform.system.shellOpened.clear();
        parentEvents.commands.clear();
        auto button = Make();
        // Each semicolon in the address reaches the shell as an ampersand, the trailing one
        // included.
        button->SetLinkUrl("http://127.0.0.1/pay?user=1;server=2;");
        c.act(View(*button));
        std::vector<std::pair<int, std::size_t>> expected;
        // Two clicks give {201, 1}, {201, 2}: when the n-th command comes, n addresses have been
        // opened.
        for (std::size_t i = 1; i <= c.clicks; ++i) expected.push_back({kId, i});  // shell open first
        EXPECT_EQ(parentEvents.commands, expected);
        EXPECT_EQ(platform.system.shellOpened,
                  std::vector<std::string>(c.clicks, "http://127.0.0.1/pay?user=1&server=2&"));
        // Both a release and the loss of focus give the mouse capture back, so it remains only
        // where the button is left held.
        EXPECT_EQ(View(*button).captured, std::string(c.name) == "pressed only");
    }
}

// The address is optional. The parent gets its command either way, and the shell is not called at
// all.
TEST_F(SkinButtonTest, WithoutAddressAClickOnlyNotifiesTheParent) {
    auto button = Make();
    View(*button).Click();
    EXPECT_EQ(parentEvents.commands.size(), 1u);
    EXPECT_TRUE(platform.system.shellOpened.empty());
}

TEST_F(SkinButtonTest, DisabledButtonTakesNoClick) {
    auto button = Make(kVisible | CxSkinButton::kStyleDisabled);
    EXPECT_FALSE(View(*button).enabled);
    View(*button).Click();
    EXPECT_TRUE(parentEvents.commands.empty());
}

// Moving off while held changes the look but does not end the press, so the down picture returns
// without a second press.
TEST_F(SkinButtonTest, PushedLookFollowsThePointerWhileHeld) {
    auto button = Make();
    auto& view = View(*button);
    view.Press();
    EXPECT_EQ(Paint(*button), std::vector<std::string>{kDown});
    view.MoveTo({200, 5}, false);
    EXPECT_EQ(Paint(*button), std::vector<std::string>{kNormal});
    view.MoveTo({5, 5}, true);
    EXPECT_EQ(Paint(*button), std::vector<std::string>{kDown});
}

TEST_F(SkinButtonTest, PaintCatchesUpWhenThePointerLeftWithoutAMove) {
    auto button = Make();
    auto& view = View(*button);
    view.Press();
    // Changes the fake's state without sending a move, so the button still has its pushed look
    // when the paint begins.
    view.underPointer = false;
    const int before = view.invalidations;
    EXPECT_TRUE(Paint(*button).empty());  // fixes the look and asks for a repaint
    EXPECT_EQ(view.invalidations, before + 1);
    EXPECT_EQ(Paint(*button), std::vector<std::string>{kNormal});
}

// The pointer stays over the button from press to release, yet the normal picture follows: the
// press drops the hover state, and only another move over the button sets it again.
TEST_F(SkinButtonTest, HoverClearsOnPressAndReturnsOnlyWithTheNextMove) {
    auto button = Make();
    auto& view = View(*button);
    view.MoveTo({5, 5}, true);
    EXPECT_EQ(Paint(*button), std::vector<std::string>{kOver});
    view.Press();
    EXPECT_EQ(Paint(*button), std::vector<std::string>{kDown});
    view.Release();
    EXPECT_EQ(Paint(*button), std::vector<std::string>{kNormal});
    view.MoveTo({6, 5}, true);
    EXPECT_EQ(Paint(*button), std::vector<std::string>{kOver});
    view.Leave();
    EXPECT_EQ(Paint(*button), std::vector<std::string>{kNormal});
    view.MoveTo({300, 5}, false);  // a move that is not over the button arms nothing
    EXPECT_EQ(Paint(*button), std::vector<std::string>{kNormal});
}

// Only the automatic styles can be checked: a check box toggles each time, a radio button stays
// checked. The plain bits 0x2 and 0x4 leave the button acting like a push button.
TEST_F(SkinButtonTest, KindFromStyleDecidesWhatClicksAndSpaceCheck) {
    struct Case {
        const char* name;
        unsigned style;
        bool afterOne, afterTwo;
    };
    const Case cases[] = {
        {"push", kVisible, false, false},
        {"auto check box", kVisible | CxSkinButton::kStyleAutoCheckBox, true, false},
        {"auto radio button", kVisible | CxSkinButton::kStyleAutoRadioButton, true, true},
        {"plain check box bits", kVisible | 0x2u, false, false},
        {"plain radio bits", kVisible | 0x4u, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clicked = Make(c.style);
        View(*clicked).Click();
        EXPECT_EQ(clicked->GetCheck(), c.afterOne);
        View(*clicked).Click();
        EXPECT_EQ(clicked->GetCheck(), c.afterTwo);

        // A second button, so that the keys start from the unchecked state as the clicks did. Key
        // down alone has to do the work, as no key up is sent.
        auto keyed = Make(c.style);
        platform::KeyEvent space;
        space.key = platform::Key::kSpace;
        View(*keyed).events->OnKeyDown(space);
        EXPECT_EQ(keyed->GetCheck(), c.afterOne);
        View(*keyed).events->OnKeyDown(space);
        EXPECT_EQ(keyed->GetCheck(), c.afterTwo);
    }
}

// SetCheck has no effect on a push button, so the down picture that marks a checked button does
// not appear either.
TEST_F(SkinButtonTest, PushButtonIsNeverChecked) {
    auto button = Make();
    button->SetCheck(true);
    EXPECT_FALSE(button->GetCheck());
    EXPECT_EQ(Paint(*button), std::vector<std::string>{kNormal});
}

TEST_F(SkinButtonTest, CheckingARadioButtonUnchecksTheRestOfItsGroup) {
    const unsigned radio = kVisible | CxSkinButton::kStyleAutoRadioButton;
    auto group = std::make_shared<SkinButtonGroup>();
    auto first = Make(radio, "", 1);
    auto second = Make(radio, "", 2);
    auto box = Make(kVisible | CxSkinButton::kStyleAutoCheckBox, "", 3);
    auto outsider = Make(radio, "", 4);
    // The check box joins as well, while the fourth button stays out to show that sharing the
    // radio style does not tie buttons together; the group does.
    for (CxSkinButton* member : {first.get(), second.get(), box.get()}) member->SetGroup(group);
    second->SetCheck(true);
    box->SetCheck(true);
    outsider->SetCheck(true);
    // Empties the queue of what the setup posted, so that the click below is judged by its own
    // messages.
    platform.ui.RunPosted();
    EXPECT_TRUE(second->GetCheck());

    View(*first).Click();
    EXPECT_TRUE(second->GetCheck());  // told by a posted message, not at once
    platform.ui.RunPosted();
    EXPECT_TRUE(first->GetCheck());
    EXPECT_FALSE(second->GetCheck());
    EXPECT_FALSE(box->GetCheck());
    EXPECT_TRUE(outsider->GetCheck());

    // A member that is gone leaves the group; the rest still work.
    first.reset();
    // Three buttons joined, and the destroyed one is no longer listed. The messages posted next
    // must reach live members only.
    EXPECT_EQ(group->Members().size(), 2u);
    second->SetCheck(true);
    platform.ui.RunPosted();
    EXPECT_TRUE(second->GetCheck());
}

TEST_F(SkinButtonTest, CheckedButtonShowsTheDownImageWithTheCaptionMoved) {
    auto button = Make(kVisible | CxSkinButton::kStyleAutoCheckBox, "Go");
    button->SetCheck(true);
    // A resting caption keeps 2 pixels clear at the left and right, (2,0,78,20). The pushed look
    // moves it by 1 both ways, to (3,1,79,21).
    EXPECT_EQ(Paint(*button), (std::vector<std::string>{kDown, Text("Go", "(3,1,79,21)", kButtonText)}));
}

TEST_F(SkinButtonTest, DisabledWithoutItsImageShowsNormalWithEmbossedCaption) {
    auto button = Make(kVisible, "Go");
    button->SetStateImages(Image(1), Image(2), Image(3), nullptr, nullptr, nullptr, 0, 1, 0);
    View(*button).SetEnabled(false);
    // The caption is drawn twice, first in the highlight colour at its usual place, then in grey
    // one pixel up and to the left. The order matters: the grey must lie on top, leaving a light
    // rim at the lower right.
    EXPECT_EQ(Paint(*button), (std::vector<std::string>{kNormal, "raised edge (0,0,80,20)",
                                                        Text("Go", "(2,0,78,20)", kHighlight),
                                                        Text("Go", "(1,-1,77,19)", kGrayText)}));
    // Once there is a picture for the disabled state, it is drawn in place of the normal one.
    button->SetStateImages(Image(1), Image(2), Image(3), Image(4), nullptr, nullptr, 0, 0, 0);
    EXPECT_EQ(Paint(*button).front(), "picture 10x4 (0,0,80,20) mode 0");
}

TEST_F(SkinButtonTest, DrawingFollowsStateBorderMarginAndCaptionColour) {
    auto button = Make(kVisible, "Go");
    auto& view = View(*button);
    // No pictures at all (an empty one counts as none): the button face.
    button->SetStateImages(std::make_unique<Picture>(), nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0);
    EXPECT_EQ(Paint(*button), (std::vector<std::string>{"fill (0,0,80,20) system 15",
                                                        Text("Go", "(2,0,78,20)", kButtonText)}));
    view.Press();
    EXPECT_EQ(Paint(*button).front(), "fill (0,0,80,20) system 15");
    view.Release();

    // Focus picture and focus rectangle; draw mode and margin are kept in range.
    button->SetStateImages(Image(1), Image(2), Image(3), nullptr, Image(5), nullptr, 9, 1, 3);
    view.events->OnFocusGained();
    // Draw mode 9 is brought down to 2. The margin of 3 puts the focus rectangle at (3,3,77,17),
    // and with the usual 2 pixels added the caption runs from 5 to 80 - 5 = 75.
    EXPECT_EQ(Paint(*button), (std::vector<std::string>{"picture 10x5 (0,0,80,20) mode 2", "raised edge (0,0,80,20)",
                                                        "focus (3,3,77,17)", Text("Go", "(5,0,75,20)", kButtonText)}));
    view.MoveTo({5, 5}, true);
    EXPECT_EQ(Paint(*button).front(), "picture 10x3 (0,0,80,20) mode 2");  // hover wins over focus
    view.Press();
    // Pressing sinks the edge and moves the caption by 1, but the focus rectangle stays where it
    // was.
    EXPECT_EQ(Paint(*button), (std::vector<std::string>{"picture 10x2 (0,0,80,20) mode 2", "sunken edge (0,0,80,20)",
                                                        "focus (3,3,77,17)", Text("Go", "(6,1,76,21)", kButtonText)}));
    view.events->OnFocusLost();
    EXPECT_FALSE(view.captured);

    // Values below the range become 0: mode -3 draws as mode 0, and margin -8 leaves the caption
    // with its usual 2 pixels.
    button->SetStateImages(Image(1), nullptr, nullptr, nullptr, nullptr, nullptr, -3, 0, -8);
    // SetCaptionColor returns the colour it replaces, so the first call gives the system default.
    // The canvas lists colours in decimal, hence 65280 for 0x00FF00.
    EXPECT_EQ(button->SetCaptionColor(0x0000FFu), CxSkinButton::kSystemCaptionColor);
    EXPECT_EQ(button->SetCaptionColor(0x00FF00u), 0x0000FFu);
    EXPECT_EQ(Paint(*button), (std::vector<std::string>{kNormal, Text("Go", "(2,0,78,20)", "65280")}));
}

// Without a window SetToolTip fails, so it has to follow Create. A failed attempt does not block a
// later one, and once a tip exists a new text replaces the old.
TEST_F(SkinButtonTest, ToolTipIsRetriedUntilItCanBeMade) {
    CxSkinButton uncreated(platform);
    EXPECT_FALSE(uncreated.SetToolTip("early"));
    auto button = Make();
    View(*button).toolTipsWork = false;
    EXPECT_FALSE(button->SetToolTip("Pay"));
    View(*button).toolTipsWork = true;
    EXPECT_TRUE(button->SetToolTip("Pay"));
    EXPECT_TRUE(button->SetToolTip("Pay now"));
    EXPECT_EQ(View(*button).toolTip, "Pay now");
}

TEST_F(SkinButtonTest, OwnerDataIsKept) {
    auto button = Make();
    button->SetButtonType(3);
    button->SetRecordIndex(17);
    EXPECT_EQ(button->GetButtonType(), 3);
    EXPECT_EQ(button->GetRecordIndex(), 17);
    // With a null parent Create returns false.
    CxSkinButton orphan(platform);
    EXPECT_FALSE(orphan.Create(nullptr, Rect::FromSize(0, 0, 5, 5), 1, kVisible, ""));
}

// Turns rows of letters into a mask: M is magenta, W is white and any other letter black. Each row
// needs at least width letters, because that many are read.
Picture MaskOf(int width, const std::vector<const char*>& rows) {
    Picture mask;
    mask.width = width;
    mask.height = static_cast<int>(rows.size());
    for (const char* row : rows) {
        for (int x = 0; x < width; ++x) {
            mask.pixels.push_back(row[x] == 'M' ? 0xFFFF00FFu : row[x] == 'W' ? 0xFFFFFFFFu : 0xFF000000u);
        }
    }
    return mask;
}

// Each run becomes a rectangle one row high, with its right and bottom edges exclusive: columns 1
// and 2 of "M..M" give {1, 0, 3, 1}. Magenta splits the second row in two, white counts as part of
// the shape, and an all-magenta row adds nothing.
TEST(SkinButtonMask, RegionIsTheRunsOfNonMagentaPixels) {
    EXPECT_EQ(CxSkinButton::BuildMaskRegion(MaskOf(4, {"M..M", ".M.W", "MMMM"})),
              (std::vector<Rect>{{1, 0, 3, 1}, {0, 1, 1, 2}, {2, 1, 4, 2}}));
    EXPECT_TRUE(CxSkinButton::BuildMaskRegion(MaskOf(2, {"MM"})).empty());
    EXPECT_TRUE(CxSkinButton::BuildMaskRegion(Picture{}).empty());
}

TEST_F(SkinButtonTest, MaskShapesTheButtonAndKeepsTheBackgroundUnderWhite) {
    auto button = Make();
    auto& view = View(*button);
    auto image = std::make_unique<Picture>();
    image->width = 3;
    image->height = 1;
    // All three have alpha 0, so they would vanish if they were blended with the alpha they came
    // with.
    image->pixels = {0x00112233u, 0x00445566u, 0x00778899u};
    button->SetStateImages(std::move(image), nullptr, nullptr, nullptr, nullptr,
                           std::make_unique<Picture>(MaskOf(3, {".WM"})), 0, 0, 0);
    EXPECT_TRUE(view.shaped);
    // Black and white, columns 0 and 1, stay in the shape, and the magenta column 2 is cut off.
    EXPECT_EQ(view.shape, (std::vector<Rect>{{0, 0, 2, 1}}));
    EXPECT_EQ(view.rect, Rect::FromSize(10, 10, 3, 1));  // copy mode takes the mask's size

    // The operation text gives only sizes, so this keeps the picture itself for comparing pixels.
    // It still calls the base, without which the operation would not be listed.
    struct Blender : fake::FakeCanvas {
        void BlendPicture(const Picture& picture, const Rect& destination) override {
            blended = picture;
            FakeCanvas::BlendPicture(picture, destination);
        }
        Picture blended;
    } canvas;
    view.events->OnPaint(canvas);
    EXPECT_EQ(canvas.operations, std::vector<std::string>{"blend 3x1 (0,0,3,1)"});
    // Image pixels are copied opaque, whatever their alpha; white keeps the background.
    EXPECT_EQ(canvas.blended.pixels, (std::vector<std::uint32_t>{0xFF112233u, 0u, 0xFF778899u}));
}

}  // namespace
