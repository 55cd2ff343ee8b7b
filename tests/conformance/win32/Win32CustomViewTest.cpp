// The Windows custom view (the skin button) takes the focus on a left press,
// as a push button does, and as the GTK one does: the keys pressed next walk
// up from it to the window whose toolbar it is.
#include <gtest/gtest.h>

#include "ThisBackend.h"
#include "platform/win32/BaseWindow.h"

namespace {

class PressCounter : public platform::WindowEvents {
public:
    void OnMouse(const platform::MouseEvent& event) override {
        if (event.action == platform::MouseAction::Down) ++presses;
    }
    int presses = 0;
};

TEST(Win32CustomView, ALeftPressTakesTheFocus) {
    conformance::ThisBackend backend;
    platform::WindowEvents frameEvents;
    platform::TopLevelSpec frame;
    frame.rect = platform::Rect::FromSize(100, 100, 300, 200);
    auto top = backend.Ui().CreatePopupWindow(frame, frameEvents);
    ASSERT_TRUE(top);
    PressCounter buttonEvents;
    platform::ChildSpec button;
    button.parent = top.get();
    button.rect = platform::Rect::FromSize(10, 10, 30, 22);
    auto view = backend.Ui().CreateCustomView(button, buttonEvents);
    ASSERT_TRUE(view);
    top->SetFocus();
    ASSERT_EQ(backend.Ui().FocusedWindow(), top->Id());

    // As the system queues a click for the view.
    HWND hwnd = dynamic_cast<platform::win32::BaseWindow&>(*view).Hwnd();
    ::PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    ASSERT_TRUE(backend.RunUntil([&] { return buttonEvents.presses > 0; }));
    EXPECT_EQ(backend.Ui().FocusedWindow(), view->Id());
}

}  // namespace
