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

// What a native window reports to the object behind it. Every handler has a
// default, so a behaviour overrides only what it acts on.
class WindowEvents {
public:
    virtual ~WindowEvents() = default;
    virtual void OnPaint(Canvas&) {}
    virtual void OnMouse(const MouseEvent&) {}
    // Keys reach the focused window's chain of owners first; true swallows the key.
    virtual bool OnPreTranslateKey(const KeyEvent&) { return false; }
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
};

// A native window, top-level or child, owned by the object that created it;
// destroying the object destroys the window.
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
};

// The per-pixel-alpha window: its look is a picture pushed as a whole.
class LayeredWindow : public Window {
public:
    virtual void UpdateLayered(const Picture& pixels) = 0;
    // A system move that follows the pointer (a press on the window body).
    virtual void BeginMoveDrag() = 0;
};

// A child control painted by its owner, with pointer capture and a tooltip
// (the skin button).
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
};

}  // namespace platform
