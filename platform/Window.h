#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Geometry.h"
#include "platform/Input.h"

namespace platform {

// Identifies a native window for posting; posting to a window that no longer
// exists does nothing.
using WindowId = std::uintptr_t;

enum class ShowCommand { Hide, Show, ShowNormal, Minimize, Restore };

// Where a point lies in a top-level window, with the Windows hit-test values.
namespace HitTest {
inline constexpr int kClient = 1;
inline constexpr int kCaption = 2;
inline constexpr int kLeft = 10;
inline constexpr int kRight = 11;
inline constexpr int kTop = 12;
inline constexpr int kTopLeft = 13;
inline constexpr int kTopRight = 14;
inline constexpr int kBottom = 15;
inline constexpr int kBottomLeft = 16;
inline constexpr int kBottomRight = 17;
}  // namespace HitTest

enum class Cursor { Arrow, SizeWestEast, SizeNorthSouth, SizeNorthWestSouthEast, SizeNorthEastSouthWest };

enum class Activation { Inactive, Active, ClickActive };

// What a native window reports to the object behind it. Every handler has a
// default, so a behaviour overrides only what it acts on.
class WindowEvents {
public:
    virtual ~WindowEvents() = default;
    virtual void OnPaint(Canvas&) {}
    virtual void OnMouse(const MouseEvent&) {}
    // Key presses (not system keys such as Alt+F4) are offered to the focused
    // window, then its parents and owners, until one ends the walk.
    virtual KeyRoute OnPreTranslateKey(const KeyEvent&) { return KeyRoute::PassOn; }
    virtual void OnKeyDown(const KeyEvent&) {}
    virtual void OnFocusGained() {}
    virtual void OnFocusLost() {}
    virtual void OnMoved(Point) {}
    // The user drags the window; the handler may change the proposed rectangle.
    virtual void OnMoving(Rect&) {}
    virtual void OnResized(Size) {}
    // Alt+F4, the window manager's close, or Close(); the handler decides.
    virtual void OnCloseRequested() {}
    // A child control was activated (clicked) — its control id.
    virtual void OnCommand(int) {}
    // A message posted with PostWindowMessage.
    virtual void OnPostedMessage(unsigned, std::uintptr_t) {}

    // Top-level windows without a native frame decide themselves which part of
    // them a screen point is (caption, sizing border or client) ...
    virtual int OnHitTest(Point /*screen*/) { return HitTest::kClient; }
    // ... and which cursor a hit-test code shows.
    virtual Cursor OnQueryCursor(int /*hitCode*/) { return Cursor::Arrow; }
    // The user sizes the window; the handler may change the proposed rectangle.
    virtual void OnSizing(Rect&) {}
    virtual void OnActivate(Activation) {}
    // A double click on a non-client part (the caption).
    virtual void OnNonClientDoubleClick(int /*hitCode*/, Point /*screen*/) {}
    // Mouse input anywhere in a top-level window and its children (web views
    // included) passes here first, in screen coordinates; true swallows it.
    virtual bool OnPreTranslateMouse(const MouseEvent&) { return false; }
    virtual void OnHotKey(int /*id*/) {}
    // The window's tray icon saw a mouse message (Windows' WM_* value).
    virtual void OnTrayNotify(int /*iconId*/, unsigned /*mouseMessage*/) {}
};

// A native window, top-level or child, owned by the object that created it;
// destroying the object destroys the window. Windows, their events and their
// canvases belong to the UI thread.
class Window {
public:
    virtual ~Window() = default;
    virtual WindowId Id() const = 0;
    virtual void SetText(const std::string& text) = 0;  // skin code page
    virtual std::string GetText() const = 0;
    // Top-level windows: screen coordinates; children: the parent's client area.
    virtual Rect GetRect() const = 0;
    // Moves and sizes; a move reports OnMoved, as a user's move does.
    virtual void SetRect(const Rect& rect) = 0;
    virtual void Show(ShowCommand command) = 0;
    virtual bool IsVisible() const = 0;
    virtual void Invalidate() = 0;
    virtual void SetRedraw(bool on) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void Close() = 0;  // asks the window to close: OnCloseRequested
    virtual void SetFocus() = 0;
};

// How a label or list draws: colours of its text and background.
struct TextStyle {
    Color text = 0;
    Color background = 0;
    bool transparent = true;  // text drawn over the parent's background
    bool centered = false;
    bool notify = false;      // a click reports OnCommand to the parent
};

// Where a top-level window goes when it is shown normally, and how it is shown.
struct Placement {
    Rect normal;
    ShowCommand show = ShowCommand::ShowNormal;
};

// A borderless top-level window that draws and hit-tests its own frame.
class TopWindow : public Window {
public:
    virtual Placement GetPlacement() const = 0;
    virtual void SetPlacement(const Placement& placement) = 0;
    // The client area in screen coordinates (the whole window: there is no frame).
    virtual Rect GetClientRect() const = 0;
    virtual bool IsMinimized() const = 0;
    // 255: opaque.
    virtual void SetOpacity(int alpha) = 0;
    virtual void BringToForeground() = 0;
};

// A native check box; a click toggles it and reports OnCommand to the parent.
class CheckBox : public Window {
public:
    virtual void SetChecked(bool checked) = 0;
    virtual bool IsChecked() const = 0;
};

// A drop-down list; sorted lists keep their entries in text order.
class ComboBox : public Window {
public:
    // The index the text was put at.
    virtual int AddString(const std::string& text) = 0;
    virtual void Clear() = 0;
    virtual int GetCount() const = 0;
    virtual std::string GetItemText(int index) const = 0;
    // -1 when nothing is selected.
    virtual int GetCurSel() const = 0;
    virtual void SetCurSel(int index) = 0;
};

// The per-pixel-alpha window: its look is a picture pushed as a whole.
class LayeredWindow : public Window {
public:
    virtual void UpdateLayered(const Picture& pixels) = 0;
    // A system move that follows the pointer (a press on the window body).
    virtual void BeginMoveDrag() = 0;
};

// A child control painted by its owner, with pointer capture and a tooltip
// (the skin button). It may hold child controls of its own, whose clicks it
// reports as OnCommand (the server switch panel).
class CustomView : public Window {
public:
    virtual void SetCapture(bool capture) = 0;
    virtual bool HasCapture() const = 0;
    // Whether the window under the pointer right now is this control.
    virtual bool IsUnderPointer() const = 0;
    virtual bool SetToolTip(const std::string& text) = 0;
    // Clips the control to the union of these rectangles (client coordinates):
    // outside them it neither paints nor takes input. Empty: nothing is left.
    virtual void SetShape(const std::vector<Rect>& region) = 0;
    // Notifies the parent of a click (OnCommand with the control id).
    virtual void NotifyClicked() = 0;
    // The widest character of the font the control draws its caption in.
    virtual int MaxCharWidth() const = 0;
};

}  // namespace platform
