#pragma once

// Real windows on a real (usually virtual) X display: a GtkUi, a way to let
// GTK work until something happens, the pixels on the screen, and real input
// through xdotool (XTEST), as a player's would come.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Window.h"
#include "platform/gtk/GtkTextCodec.h"
#include "platform/gtk/GtkUi.h"

namespace gtktest {

// Records what a window reports; a test sets the answers it needs.
class Recorder : public platform::WindowEvents {
public:
    void OnPaint(platform::Canvas& canvas) override {
        ++paints;
        if (paint) paint(canvas);
    }
    void OnMouse(const platform::MouseEvent& event) override {
        mice.push_back(event);
        if (mouse) mouse(event);
    }
    platform::KeyRoute OnPreTranslateKey(const platform::KeyEvent& key) override {
        preKeys.push_back(key.key);
        return swallowKeys ? platform::KeyRoute::Discard : platform::KeyRoute::PassOn;
    }
    void OnKeyDown(const platform::KeyEvent& key) override { keys.push_back(key.key); }
    void OnMoved(platform::Point p) override { moves.push_back(p); }
    void OnMoving(platform::Rect& proposed) override {
        if (moving) moving(proposed);
    }
    void OnResized(platform::Size size) override { sizes.push_back(size); }
    void OnCloseRequested() override { ++closeRequests; }
    void OnCommand(int id) override { commands.push_back(id); }
    void OnPostedMessage(unsigned message, std::uintptr_t wParam) override {
        posted.push_back({message, wParam});
        if (postedHook) postedHook(message);
    }
    int OnHitTest(platform::Point screen) override { return hitTest ? hitTest(screen) : platform::HitTest::kClient; }
    platform::Cursor OnQueryCursor(int hitCode) override {
        cursorQueries.push_back(hitCode);
        return platform::Cursor::Arrow;
    }
    void OnSizing(platform::Rect& proposed) override {
        if (sizing) sizing(proposed);
    }
    void OnNonClientDoubleClick(int hitCode, platform::Point) override { nonClientDoubleClicks.push_back(hitCode); }
    bool OnPreTranslateMouse(const platform::MouseEvent& event) override {
        preMice.push_back(event);
        return swallowMouse;
    }
    void OnHotKey(int id) override { hotKeys.push_back(id); }
    void OnTrayNotify(int iconId, unsigned message) override { trays.push_back({iconId, message}); }

    int CountMice(platform::MouseAction action) const {
        int n = 0;
        for (const auto& m : mice) n += m.action == action ? 1 : 0;
        return n;
    }

    std::function<void(platform::Canvas&)> paint;
    std::function<void(const platform::MouseEvent&)> mouse;
    std::function<void(platform::Rect&)> moving;
    std::function<void(platform::Rect&)> sizing;
    std::function<int(platform::Point)> hitTest;
    std::function<void(unsigned)> postedHook;
    bool swallowKeys = false;
    bool swallowMouse = false;

    int paints = 0;
    int closeRequests = 0;
    std::vector<platform::MouseEvent> mice;
    std::vector<platform::MouseEvent> preMice;
    std::vector<int> preKeys;
    std::vector<int> keys;
    std::vector<platform::Point> moves;
    std::vector<platform::Size> sizes;
    std::vector<int> commands;
    std::vector<std::pair<unsigned, std::uintptr_t>> posted;
    std::vector<int> cursorQueries;
    std::vector<int> nonClientDoubleClicks;
    std::vector<int> hotKeys;
    std::vector<std::pair<int, unsigned>> trays;
};

// Opens the display once per process; every test gets a fresh GtkUi.
class GtkUiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Lets GTK run until done() holds; returns done(). The limit only keeps a
    // broken test from hanging: a loaded machine may be slow to get there.
    static bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 30000);
    static void Pump(int ms);
    // Waits until the X server has drawn what GTK sent.
    static void Settle();
    // 0xRRGGBB of the screen at (x, y).
    static unsigned ScreenPixel(int x, int y);
    // The screen at (x, y) once it shows rgb (what it shows at the limit if it never does).
    static unsigned PixelOnceShown(int x, int y, unsigned rgb);
    static void SaveScreen(const std::string& name);
    // Runs xdotool with these arguments and waits for it; true on success.
    static bool Xdotool(const std::string& arguments);

    // A plain window of one colour (0xRRGGBB) standing for the desktop below,
    // recording the presses it gets.
    GtkWidget* Backdrop(const platform::Rect& rect, unsigned rgb, int* presses);

    platform::gtk::GtkTextCodec codec{"UTF-8"};
    std::unique_ptr<platform::gtk::GtkUi> ui;
    std::vector<GtkWidget*> backdrops;
    static bool s_displayOpen;
};

}  // namespace gtktest
