/*
 * Runs the translucent dialog and its companion window against a fake window system. A test queues
 * a script that the fake runs inside the modal loop, because the windows exist only while DoModal
 * is running; what must hold after teardown is checked once it has returned. A shared journal
 * records the order in which the pair is built and destroyed, and the fake layered window counts
 * renders and keeps the last picture. Together they show placement, dragging, closing, and which
 * widget changes cause a new render.
 */
#include "toolkit/CTranslucentDialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fake/FakePlatform.h"
#include "toolkit/CStandardDialog.h"
#include "toolkit/CTranslucentWnd.h"

namespace {

using platform::Rect;

Picture Solid(int width, int height, std::uint32_t pixel) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    // Area() depends on width and height, so both are set first.
    picture.pixels.assign(picture.Area(), pixel);
    return picture;
}

// Remembers the order in which the pair is built and torn down.
struct Journal {
    std::vector<std::string> steps;
};

// A companion that writes its creation and destruction to the journal and can run a test's hook
// during creation.
class TestCompanion : public CStandardDialog {
public:
    TestCompanion(Journal& journal, fake::FakeUi& ui) : CStandardDialog(0), m_journal(journal), m_ui(ui) {}
    bool OnInitDialog() override {
        CStandardDialog::OnInitDialog();
        m_journal.steps.push_back("companion init at " + fake::Describe(GetWindow()->GetRect()) +
                                  (GetWindow()->IsVisible() ? " shown" : " hidden"));
        // The hook runs after the journal entry, while the dialog is still being built, so a test
        // can close the pair at that early point.
        if (onInit) onInit(*this);
        return true;
    }
    void OnDestroy() override {
        // Whether the fake can still find the layered window tells which of the two goes first.
        const bool layeredAlive = m_ui.Find<fake::FakeLayeredWindow>(fake::WindowKind::Layered) != nullptr;
        m_journal.steps.push_back(layeredAlive ? "companion destroyed first" : "companion destroyed last");
    }
    std::function<void(TestCompanion&)> onInit;

private:
    Journal& m_journal;
    fake::FakeUi& m_ui;
};

// The dialog under test with its creation hooks overridden: they log their calls, supply the
// companion on request and add the test's widgets. The widgets are plain pointers owned by the
// test.
class TestDialog : public CTranslucentDialog {
public:
    TestDialog(fake::FakeUi& ui, Picture image, Journal& journal, bool withCompanion)
        : CTranslucentDialog(ui, std::move(image)), m_fakeUi(ui), m_journal(journal), m_withCompanion(withCompanion) {}
    std::vector<CTranslucentWnd*> widgets;
    TestCompanion* companion = nullptr;
    std::function<void(TestCompanion&)> onCompanionInit;

protected:
    std::unique_ptr<CStandardDialog> CreateStandardDialog() override {
        m_journal.steps.push_back("create companion");
        // Returning null makes the dialog run without a companion.
        if (!m_withCompanion) return nullptr;
        auto made = std::make_unique<TestCompanion>(m_journal, m_fakeUi);
        // The link back to this dialog lets OnOK and OnCancel of the companion close the layered
        // window.
        made->SetTranslucentDialog(this);
        made->onInit = onCompanionInit;
        // Ownership passes to the caller; this pointer is for use in scripts while the companion
        // is alive.
        companion = made.get();
        return made;
    }
    void OnInitChildren() override {
        const auto* layered = m_fakeUi.Find<fake::FakeLayeredWindow>(fake::WindowKind::Layered);
        // A count of 0 here proves that the children are set up before the first render.
        m_journal.steps.push_back("init children, renders " + std::to_string(layered->renders));
        for (CTranslucentWnd* widget : widgets) AddTranslucentWnd(widget);
    }

private:
    fake::FakeUi& m_fakeUi;
    Journal& m_journal;
    bool m_withCompanion;
};

// A widget that paints its one picture at a fixed place.
class TestWidget : public CTranslucentWnd {
public:
    TestWidget(Picture picture, platform::Point at) : m_at(at) {
        m_images.push_back(std::make_unique<Picture>(std::move(picture)));
    }
    void Draw(CompositeSurface& surface) override {
        ++draws;
        // The slot is null once its image has been released, and then nothing is painted.
        if (m_images[0]) surface.BlendPicture(*m_images[0], m_at);
    }
    // Counts calls even when nothing is painted, so a test can tell that a widget was skipped.
    int draws = 0;

private:
    platform::Point m_at;
};

class TranslucentDialogTest : public testing::Test {
public:
    // Looks the window up on each call, so it follows the dialog currently running and gives null
    // when there is none.
    fake::FakeLayeredWindow* Layered() { return platform.ui.Find<fake::FakeLayeredWindow>(fake::WindowKind::Layered); }
    fake::FakeColorKeyedWindow* Companion() {
        return platform.ui.Find<fake::FakeColorKeyedWindow>(fake::WindowKind::ColorKeyed);
    }
protected:
    // Runs the dialog with `script` running inside its modal loop.
    void Run(TestDialog& dialog, std::function<void()> script) {
        // The script may capture the test's locals by reference, since DoModal returns before Run
        // does.
        platform.ui.modalScripts.push_back([script](platform::Window&) { script(); });
        EXPECT_TRUE(dialog.DoModal());
    }

    fake::FakePlatform platform;
    Journal journal;
};

TEST_F(TranslucentDialogTest, CentresTheFramedImageAndLaysTheCompanionExactlyOver) {
    struct Case {
        const char* name;
        Rect work;
        int frame, caption, width, height;
        int left, top;
    };
    // The position centres the image together with its frame and caption. Plain desktop: left is
    // (1920 - (400 + 2 * 3)) / 2 = 757, top is (1040 - (300 + 2 * 3 + 23)) / 2 = 355. The work
    // area's own origin is added, so a taskbar on the left gives 60 + (1860 - 409) / 2 = 785. For
    // the oversized image the top is (600 - 729) / 2 = -64.
    const Case cases[] = {
        {"plain desktop", {0, 0, 1920, 1040}, 3, 23, 400, 300, 757, 355},
        {"taskbar on the left", {60, 0, 1920, 1080}, 4, 20, 401, 301, 785, 375},
        {"taskbar on top", {0, 40, 1280, 1024}, 3, 23, 200, 100, 537, 467},
        // Divisions truncate toward zero, also when the image is larger.
        {"larger than the work area", {0, 0, 800, 600}, 3, 23, 900, 700, -53, -64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new platform for each case, so that the sizes are in place before the dialog is made
        // and modalRuns starts empty.
        fake::FakePlatform fresh;
        fresh.ui.workArea = c.work;
        fresh.ui.frame = c.frame;
        fresh.ui.caption = c.caption;
        Journal log;
        TestDialog dialog(fresh.ui, Solid(c.width, c.height, 0xFF336699u), log, true);
        const Rect expected = Rect::FromSize(c.left, c.top, c.width, c.height);
        fresh.ui.modalScripts.push_back([&](platform::Window& modal) {
            auto* layered = fresh.ui.Find<fake::FakeLayeredWindow>(fake::WindowKind::Layered);
            auto* companion = fresh.ui.Find<fake::FakeColorKeyedWindow>(fake::WindowKind::ColorKeyed);
            // A failure leaves only this lambda, before the null pointers would be used.
            ASSERT_TRUE(layered && companion);
            EXPECT_EQ(modal.Id(), layered->id);
            EXPECT_EQ(layered->rect, expected);
            EXPECT_EQ(companion->rect, expected);
            EXPECT_EQ(companion->owner, layered->id);
            EXPECT_EQ(companion->keyColor, 0u);
            EXPECT_TRUE(companion->visible);
            EXPECT_TRUE(layered->visible);
        });
        EXPECT_TRUE(dialog.DoModal());
        // Proves that the modal loop ran once, and with it the checks in the script.
        EXPECT_EQ(fresh.ui.modalRuns.size(), 1u);
    }
}

TEST_F(TranslucentDialogTest, BuildsCompanionBeforeChildrenAndRendersBeforeTheRun) {
    TestDialog dialog(platform.ui, Solid(300, 200, 0xFF000000u), journal, true);
    Run(dialog, [&] {
        EXPECT_EQ(Layered()->renders, 1);
        EXPECT_EQ(Layered()->lastPicture.pixels, Solid(300, 200, 0xFF000000u).pixels);
        // The companion was made where the layered window started; the move
        // during creation brought it over the centred window.
        EXPECT_EQ(Companion()->rect, Layered()->rect);
        // The window started at left 0, so equal rectangles alone would not show that the
        // companion moved.
        EXPECT_NE(Layered()->rect.left, 0);
        // Its background is the key colour.
        fake::FakeCanvas canvas;
        Companion()->events->OnPaint(canvas);
        // The fill is in the window's own coordinates, so it starts at 0,0 although the window is
        // centred.
        EXPECT_EQ(canvas.operations, std::vector<std::string>{"fill (0,0,300,200) 0"});
    });
    // Read after the run so that it includes the teardown. The companion is created at the start
    // position and hidden, and the children follow before any render.
    EXPECT_EQ(journal.steps, (std::vector<std::string>{"create companion", "companion init at (0,0,300,200) hidden",
                                                       "init children, renders 0", "companion destroyed first"}));
}

TEST_F(TranslucentDialogTest, CompanionFollowsEveryMoveOfTheLayeredWindow) {
    TestDialog dialog(platform.ui, Solid(300, 200, 0xFF000000u), journal, true);
    Run(dialog, [&] {
        Layered()->SetRect(Rect::FromSize(-40, 700, 300, 200));
        EXPECT_EQ(Companion()->rect, Rect::FromSize(-40, 700, 300, 200));
        // Calls the handler directly with just a position; the companion must keep its size of 300
        // x 200.
        Layered()->events->OnMoved({12, 34});
        EXPECT_EQ(Companion()->rect, Rect::FromSize(12, 34, 300, 200));
        EXPECT_EQ(Layered()->renders, 1);  // a move needs no render
    });
}

TEST_F(TranslucentDialogTest, DraggingStopsAtTheWorkAreaEdges) {
    struct Case {
        const char* name;
        Rect work, proposed, expected;
    };
    // The rectangle is shifted, never resized: a right edge at 2100 is 180 past 1920, so left goes
    // from 1700 to 1520. The two oversized cases fix the precedence. When the left edge is
    // outside, it is aligned to the work area even if the right edge then sticks out; when only
    // the right edge is outside, that one is aligned, which gives 800 - 900 = -100.
    const Case cases[] = {
        {"inside", {0, 0, 1920, 1040}, {100, 100, 500, 400}, {100, 100, 500, 400}},
        {"taskbar on the left", {60, 0, 1920, 1080}, {10, 100, 410, 400}, {60, 100, 460, 400}},
        {"taskbar on top", {0, 40, 1920, 1080}, {500, 20, 900, 320}, {500, 40, 900, 340}},
        {"past the right", {0, 0, 1920, 1040}, {1700, 100, 2100, 400}, {1520, 100, 1920, 400}},
        {"past the bottom", {0, 0, 1920, 1040}, {100, 900, 500, 1200}, {100, 740, 500, 1040}},
        {"larger, past left and top", {0, 0, 800, 600}, {-5, -5, 895, 695}, {0, 0, 900, 700}},
        {"larger, inside left and top", {0, 0, 800, 600}, {10, 10, 910, 710}, {-100, -100, 800, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform.ui.workArea = c.work;
        // The 4 x 4 image differs from the proposed sizes on purpose: the result has to come from
        // the rectangle passed in.
        TestDialog dialog(platform.ui, Solid(4, 4, 0xFF000000u), journal, false);
        Rect proposed = c.proposed;
        // OnMoving corrects the rectangle in place and needs no running dialog.
        dialog.OnMoving(proposed);
        EXPECT_EQ(proposed, c.expected);
    }
}

TEST_F(TranslucentDialogTest, LeftPressStartsTheMoveDrag) {
    TestDialog dialog(platform.ui, Solid(30, 20, 0xFF000000u), journal, true);
    Run(dialog, [&] {
        platform::MouseEvent event;
        event.action = platform::MouseAction::Down;
        event.button = platform::MouseButton::Right;
        Layered()->events->OnMouse(event);
        event.action = platform::MouseAction::Move;
        event.button = platform::MouseButton::None;
        Layered()->events->OnMouse(event);
        // Neither a right press nor a move without a button may start a drag; checking here keeps
        // the count of 1 below tied to the left press.
        EXPECT_EQ(Layered()->moveDrags, 0);
        event.action = platform::MouseAction::Down;
        event.button = platform::MouseButton::Left;
        Layered()->events->OnMouse(event);
        EXPECT_EQ(Layered()->moveDrags, 1);
    });
}

TEST_F(TranslucentDialogTest, ClosingEitherWindowEndsTheRunAndDestroysThePair) {
    struct Case {
        const char* name;
        std::function<void(TranslucentDialogTest&, TestDialog&)> close;
    };
    // Each way of closing has to arrive at the layered window as one close request, which then
    // ends the run.
    const Case cases[] = {
        {"Alt+F4 on the companion", [](TranslucentDialogTest& t, TestDialog&) { t.Companion()->Close(); }},
        {"companion OnOK", [](TranslucentDialogTest&, TestDialog& d) { d.companion->OnOK(); }},
        {"companion OnCancel", [](TranslucentDialogTest&, TestDialog& d) { d.companion->OnCancel(); }},
        {"Alt+F4 on the layered window", [](TranslucentDialogTest& t, TestDialog&) { t.Layered()->Close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the fixture, so what the previous one recorded is dropped first.
        journal.steps.clear();
        platform.ui.endedModals.clear();
        TestDialog dialog(platform.ui, Solid(30, 20, 0xFF000000u), journal, true);
        platform::WindowId layeredId = 0;
        Run(dialog, [&] {
            // Kept for the check after the run, when the window no longer exists.
            layeredId = Layered()->id;
            c.close(*this, dialog);
            EXPECT_EQ(Layered()->closeRequests, 1);
        });
        EXPECT_EQ(platform.ui.endedModals, std::vector<platform::WindowId>{layeredId});
        // The dialog object is still in scope here, so DoModal itself has destroyed the windows.
        EXPECT_TRUE(platform.ui.windows.empty());
        EXPECT_EQ(journal.steps.back(), "companion destroyed first");
    }
}

TEST_F(TranslucentDialogTest, CloseWhileBuildingSkipsTheRun) {
    TestDialog dialog(platform.ui, Solid(30, 20, 0xFF000000u), journal, true);
    // OnOK arrives from inside the companion's OnInitDialog, before the modal loop has started.
    // DoModal has to remember the request, skip the loop and still return true. No script is
    // queued, because none would be run.
    dialog.onCompanionInit = [](TestCompanion& companion) { companion.OnOK(); };
    EXPECT_TRUE(dialog.DoModal());
    EXPECT_TRUE(platform.ui.modalRuns.empty());
    EXPECT_TRUE(platform.ui.windows.empty());
}

TEST_F(TranslucentDialogTest, RunsAloneWithoutCompanion) {
    TestDialog dialog(platform.ui, Solid(30, 20, 0xFF000000u), journal, false);
    Run(dialog, [&] {
        EXPECT_EQ(Companion(), nullptr);
        // Moving must work with no companion to take along, and still causes no render.
        Layered()->SetRect(Rect::FromSize(5, 5, 30, 20));
        EXPECT_EQ(Layered()->renders, 1);
        Layered()->Close();
    });
    EXPECT_EQ(platform.ui.endedModals.size(), 1u);
}

TEST_F(TranslucentDialogTest, RefusesABackgroundThatIsNoPicture) {
    TestDialog dialog(platform.ui, Picture{}, journal, true);
    EXPECT_FALSE(dialog.DoModal());
    // An empty journal shows that DoModal gave up before asking for a companion.
    EXPECT_TRUE(journal.steps.empty());
    EXPECT_TRUE(platform.ui.modalRuns.empty());
}

TEST_F(TranslucentDialogTest, RenderDrawsOnlyVisibleWidgetsAndWidgetChangesRender) {
    // The background is half transparent and the mark opaque, so a blended mark replaces the pixel
    // exactly and the expected values need no mixing.
    const std::uint32_t background = 0x80000000u;
    const std::uint32_t mark = 0xFF00FF00u;
    // The views supply the widgets' visibility: the first starts shown, the second hidden. They
    // are declared before the widgets and the dialog, so they outlive both.
    fake::FakeCustomView shownView(platform.ui, fake::WindowKind::CustomView, nullptr, 0, nullptr, 1,
                                   Rect::FromSize(0, 0, 1, 1), true);
    fake::FakeCustomView hiddenView(platform.ui, fake::WindowKind::CustomView, nullptr, 0, nullptr, 2,
                                    Rect::FromSize(1, 0, 1, 1), false);
    TestWidget shown(Solid(1, 1, mark), {0, 0});
    TestWidget hidden(Solid(1, 1, mark), {1, 0});
    shown.AttachWindow(&shownView);
    hidden.AttachWindow(&hiddenView);
    TestDialog dialog(platform.ui, Solid(2, 1, background), journal, false);
    dialog.widgets = {&shown, &hidden};
    Run(dialog, [&] {
        auto& layered = *Layered();
        EXPECT_EQ(layered.lastPicture.pixels, (std::vector<std::uint32_t>{mark, background}));
        EXPECT_EQ(hidden.draws, 0);

        // ShowWindow returns the earlier visibility: true here, false for the hidden widget below.
        EXPECT_TRUE(shown.ShowWindow(platform::ShowCommand::Show));  // no change: no render
        EXPECT_FALSE(hidden.ShowWindow(platform::ShowCommand::Show));
        // One render came from opening the dialog and the second from showing the hidden widget.
        EXPECT_EQ(layered.renders, 2);
        EXPECT_EQ(layered.lastPicture.pixels, (std::vector<std::uint32_t>{mark, mark}));

        // Disabling reaches the view as well and renders once, as a widget may look different when
        // disabled.
        shown.EnableWindow(false);
        EXPECT_FALSE(shownView.enabled);
        EXPECT_EQ(layered.renders, 3);
        shown.OnEnable(false);  // already disabled: nothing to redraw
        EXPECT_EQ(layered.renders, 3);

        shown.ShowWindow(platform::ShowCommand::Hide);
        EXPECT_EQ(layered.renders, 4);
        EXPECT_EQ(layered.lastPicture.pixels, (std::vector<std::uint32_t>{background, mark}));

        // Removal clears the widget's listener, so hiding it afterwards leaves the count at 4. The
        // old mark stays in the last picture until Render is called below.
        dialog.RemoveTranslucentWnd(&hidden);
        EXPECT_EQ(hidden.GetRenderListener(), nullptr);
        hidden.ShowWindow(platform::ShowCommand::Hide);
        EXPECT_EQ(layered.renders, 4);
        dialog.RemoveTranslucentWnd(&hidden);  // absent: nothing happens
        dialog.Render();
        // Both pixels are background: one widget is hidden, the other no longer in the list.
        EXPECT_EQ(layered.lastPicture.pixels, (std::vector<std::uint32_t>{background, background}));
    });
}

TEST_F(TranslucentDialogTest, WidgetsOutlivingTheDialogNoLongerCallIt) {
    TestWidget widget(Solid(1, 1, 0xFF00FF00u), {0, 0});
    {
        // The inner scope destroys the dialog while the widget lives on. The dialog's destructor
        // has to clear the listener, or the widget would later call a dead object.
        TestDialog dialog(platform.ui, Solid(2, 1, 0xFF000000u), journal, false);
        dialog.AddTranslucentWnd(&widget);
        EXPECT_EQ(widget.GetRenderListener(), &dialog);
    }
    EXPECT_EQ(widget.GetRenderListener(), nullptr);
    // The widget has no window here, yet it still keeps its own visibility.
    widget.ShowWindow(platform::ShowCommand::Hide);
    EXPECT_FALSE(widget.IsVisible());
    widget.ReleaseImage(0);
    widget.ReleaseImage(7);  // outside the list: ignored
    CompositeSurface surface(1, 1);
    widget.Draw(surface);
    // With its image released the widget paints nothing, so the new surface keeps its zero pixel.
    EXPECT_EQ(surface.GetPicture().At(0, 0), 0u);
}

TEST(StandardDialog, StartAddressIsCutToItsField) {
    CStandardDialog dialog(0);
    EXPECT_STREQ(dialog.GetStartAddress(), "");
    dialog.SetStartAddress("http://127.0.0.1/login?a=1&b=2");
    EXPECT_STREQ(dialog.GetStartAddress(), "http://127.0.0.1/login?a=1&b=2");
    const std::string longer(300, 'x');
    dialog.SetStartAddress(longer);
    // Of 300 characters the first 255 remain; the longer text replaces the earlier address
    // completely.
    EXPECT_EQ(std::string(dialog.GetStartAddress()), longer.substr(0, 255));
    // Without a window or owner the dialog's own handlers do nothing.
    dialog.OnOK();
    fake::FakeCanvas canvas;
    dialog.OnPaint(canvas);
    EXPECT_TRUE(canvas.operations.empty());
}

}  // namespace
