#pragma once

#include <gtk/gtk.h>

#include <deque>
#include <memory>
#include <string>

#include "platform/Window.h"

namespace platform::gtk {

class GtkUi;

// What every native window of this backend shares: its widget, its id in the
// Ui's registry, the Window operations and, for top-level windows, the events
// GTK reports about them. A window kind adds its own drawing and input.
class GtkWindowState {
public:
    // widget: a new top-level GtkWindow (parent null) or a child widget that
    // the state puts into the parent's client area at rect.
    GtkWindowState(GtkUi& ui, WindowEvents* events, GtkWidget* widget, Window* parent, WindowId owner,
                   int controlId, const Rect& rect);
    virtual ~GtkWindowState();
    GtkWindowState(const GtkWindowState&) = delete;
    GtkWindowState& operator=(const GtkWindowState&) = delete;

    // The window behind a widget: the widget's own or its nearest ancestor's.
    static GtkWindowState* FromWidget(GtkWidget* widget);
    static GtkWindowState* FromWindow(Window* window);

    // Walks from this window through its parents and owners; true: swallowed.
    bool PreTranslateKey(const KeyEvent& key);
    bool PreTranslateMouse(const MouseEvent& screenEvent);

    // Window operations.
    WindowId Id() const { return m_id; }
    void SetText(const std::string& text);
    std::string GetText() const { return m_text; }
    Rect GetRect() const { return m_rect; }
    void SetRect(const Rect& rect);
    void Show(ShowCommand command);
    bool IsVisible() const;
    void Invalidate();
    void SetRedraw(bool on);
    void SetEnabled(bool enabled);
    bool IsEnabled() const;
    void Close();
    void SetFocus();

    GtkWidget* Widget() const { return m_widget; }
    // Null once GTK has destroyed the widget (a destroyed parent takes its children).
    bool Alive() const { return m_widget != nullptr && !m_destroyed; }
    bool IsTopLevel() const { return m_topLevel; }
    GtkWindow* TopLevelWindow() const;
    GtkWindowState* Parent() const;
    WindowId Owner() const { return m_owner; }
    int ControlId() const { return m_controlId; }
    WindowEvents* Events() const { return m_events; }
    GtkUi& Ui() const { return m_ui; }
    bool IsMinimized() const { return m_minimized; }
    // Where this window's child controls go (null: it has none).
    virtual GtkWidget* ChildContainer() const { return nullptr; }
    // The key colour of a colour-keyed top-level window (children draw with it).
    virtual bool ColorKey(Color&) const { return false; }
    // A child's visible or input shape changed: a colour-keyed parent reshapes.
    virtual void ChildShapeChanged() {}
    // The part of a child that paints and takes input, in its own coordinates
    // (null: all of it); the caller destroys it.
    virtual cairo_region_t* CopyShape() const { return nullptr; }

protected:
    // Top-level windows: the events GTK reports of them.
    void InitTopLevel();
    // Moves and sizes the native window and reports the change.
    void ApplyRect(const Rect& rect);
    // Records the new rectangle and tells the behaviour (move, then size).
    void Report(const Rect& rect);
    // The text went into the native widget (skin code page converted).
    virtual void ApplyText(const std::string& utf8);
    // Top-level windows: the behaviour is about to move or size the window.
    virtual void BeforeApplyRect() {}
    // The size a child asks its container for when placed at rect (-1: its own).
    virtual void ChildSizeRequest(const Rect& rect, int& width, int& height) const;
    // A top-level window's own client area saw a button or motion event
    // (children's events never come here).
    virtual void OnClientMouse(const GdkEvent&) {}
    // Top-level windows: a position or size the window manager chose.
    virtual void OnExternalRect(Rect& proposed, bool moved, bool sized);
    void EmitClientMouse(const GdkEvent& event, Point client);

    GtkUi& m_ui;
    WindowEvents* m_events;
    GtkWidget* m_widget;
    // The parent by id: a parent object may go before its children's objects.
    WindowId m_parentId = 0;
    bool m_topLevel;
    WindowId m_owner;
    int m_controlId;
    WindowId m_id = 0;
    Rect m_rect;
    std::string m_text;
    bool m_destroyed = false;
    bool m_redraw = true;
    bool m_drawPending = false;
    bool m_minimized = false;
    // Set false when the object goes: handlers that call the behaviour more
    // than once check it in between.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

private:
    static void OnWidgetDestroyed(GtkWidget*, gpointer self);
    static gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self);
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self);
    static gboolean OnMap(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer self);
    static gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer self);
    static gboolean OnKeyPressAfter(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean OnTopLevelMouse(GtkWidget*, GdkEvent* event, gpointer self);
    void Configured(const Rect& rect);

    // Moves and sizes asked of the window system and not yet confirmed by it:
    // the answers to our own requests are not news to the behaviour.
    std::deque<Rect> m_requested;
};

}  // namespace platform::gtk
