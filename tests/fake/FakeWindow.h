/*
 * Holds the state and shared behaviour of the fake windows. FakeWindowState registers with its
 * FakeUi on construction and unregisters on destruction, while FakeWindowBase puts a platform
 * interface on top and turns calls into changes of that state. Moves, sizes, close requests and
 * focus changes go straight to the event sink, inside the call that caused them. Other setters
 * just store their value for a test to read.
 */
#pragma once

#include <string>

#include "platform/Window.h"

namespace fake {

class FakeUi;

enum class WindowKind { Layered, ColorKeyed, CustomView, WebView, Popup, CheckBox, ComboBox, Label, StaticPicture };

// State every fake window records; tests read it and fire events at it.
class FakeWindowState {
public:
    FakeWindowState(FakeUi& ui, WindowKind kind, platform::WindowEvents* events, platform::WindowId owner,
                    platform::Window* parent, int controlId, const platform::Rect& rect, bool visible);
    virtual ~FakeWindowState();
    void TakeFocus();

    FakeUi& ui;
    WindowKind kind;
    // Not owned, and null for controls without a sink.
    platform::WindowEvents* events;
    platform::WindowId id;
    platform::WindowId owner;
    // Null for top-level windows, which may name an owner instead; PressKey tries the parent
    // first, then the owner.
    platform::Window* parent;
    int controlId;
    platform::Rect rect;
    bool visible;
    bool minimized = false;
    bool enabled = true;
    bool redraw = true;
    int invalidations = 0;
    int closeRequests = 0;
    std::string text;
    platform::Color keyColor = 0;
};

// The Window operations, shared by every fake window kind.
template <class Interface>
class FakeWindowBase : public Interface, public FakeWindowState {
public:
    using FakeWindowState::FakeWindowState;
    platform::WindowId Id() const override { return id; }
    void SetText(const std::string& value) override { text = value; }
    std::string GetText() const override { return text; }
    platform::Rect GetRect() const override { return rect; }
    // Moves and sizes report like a real window's, synchronously.
    void SetRect(const platform::Rect& value) override {
        // Both comparisons need the old rect, so they come before the assignment; handlers then
        // read the new one. Going from {0, 0, 100, 50} to {10, 0, 110, 50} reports a move but no
        // resize.
        const bool moved = value.left != rect.left || value.top != rect.top;
        const bool sized = value.Width() != rect.Width() || value.Height() != rect.Height();
        rect = value;
        if (moved && events) events->OnMoved({rect.left, rect.top});
        if (sized && events) events->OnResized({rect.Width(), rect.Height()});
    }
    void Show(platform::ShowCommand command) override {
        // A minimized window still counts as visible, and hiding leaves the minimized flag as it
        // was.
        if (command == platform::ShowCommand::Minimize) minimized = true;
        else if (command != platform::ShowCommand::Hide) minimized = false;
        visible = command != platform::ShowCommand::Hide;
    }
    bool IsVisible() const override { return visible; }
    void Invalidate() override { ++invalidations; }
    void SetRedraw(bool on) override { redraw = on; }
    void SetEnabled(bool value) override { enabled = value; }
    bool IsEnabled() const override { return enabled; }
    void Close() override {
        // Only asks: the window stays alive and visible unless the handler acts on the request.
        ++closeRequests;
        if (events) events->OnCloseRequested();
    }
    void SetFocus() override { TakeFocus(); }
};

}  // namespace fake
