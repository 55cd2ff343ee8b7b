/*
 * Holds what the window kinds share over one GtkWidget and translates GTK signals into
 * WindowEvents calls. A widget leads to its state through object data, while parents and owners
 * are kept as ids and looked up in GtkUi at each use. Geometry runs both ways: SetRect applies a
 * rectangle and reports it at once, and Configured uses the list of open requests to tell the
 * window system's answers from changes made outside. Handlers that go on after an event keep a
 * copy of m_alive, because the event may delete the window.
 */
#include "platform/gtk/GtkWindowState.h"

#include <algorithm>

#include "platform/gtk/GtkHost.h"
#include "platform/gtk/GtkInput.h"
#include "platform/gtk/GtkUi.h"

namespace platform::gtk {

namespace {

constexpr const char* kStateKey = "platform-window-state";
// Requests the window system has not answered yet; beyond this the oldest
// are forgotten (a window system that never answers must not grow the list).
constexpr std::size_t kMaxRequested = 64;

// A focus event does not say what caused it, so the pointer's present state has to tell a click
// from other activation. An unrealized widget or a seat without a pointer counts as no button
// held.
bool AnyButtonHeld(GtkWidget* widget) {
    GdkWindow* window = gtk_widget_get_window(widget);
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!window || !pointer) return false;
    GdkModifierType mask = static_cast<GdkModifierType>(0);
    gdk_device_get_state(pointer, window, nullptr, &mask);
    return (mask & (GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK)) != 0;
}

}  // namespace

// A null parent makes a top-level window. Registration comes before the set-up below so that the
// id is valid by then.
GtkWindowState::GtkWindowState(GtkUi& ui, WindowEvents* events, GtkWidget* widget, Window* parent,
                               WindowId owner, int controlId, const Rect& rect)
    : m_ui(ui), m_events(events), m_widget(widget), m_topLevel(parent == nullptr), m_owner(owner), m_controlId(controlId) {
    if (GtkWindowState* parentState = FromWindow(parent)) m_parentId = parentState->Id();
    // This reference keeps the widget's memory valid even after GTK has destroyed it, so the
    // destructor can still disconnect and unreference it.
    g_object_ref_sink(m_widget);
    g_object_set_data(G_OBJECT(m_widget), kStateKey, this);
    g_signal_connect(m_widget, "destroy", G_CALLBACK(OnWidgetDestroyed), this);
    m_id = m_ui.Register(*this);
    if (m_topLevel) {
        InitTopLevel();
    } else if (GtkWindowState* parentState = Parent(); parentState && parentState->ChildContainer()) {
        gtk_fixed_put(GTK_FIXED(parentState->ChildContainer()), m_widget, rect.left, rect.top);
    }
    // The rectangle is stored directly and not through Report, so no OnMoved or OnResized goes out
    // while the object is still being built.
    ApplyRect(rect);
    m_rect = rect;
}

GtkWindowState::~GtkWindowState() {
    *m_alive = false;
    // Unregistering, disconnecting and clearing the back pointer come before the destroy, so that
    // nothing the destroy sets off can find or call this object.
    m_ui.Unregister(*this);
    g_signal_handlers_disconnect_by_data(m_widget, this);
    g_object_set_data(G_OBJECT(m_widget), kStateKey, nullptr);
    SetWindowIdOf(m_widget, 0);
    // GTK may have destroyed the widget already, together with its parent. The reference from the
    // constructor is still held in either case and is released next.
    if (!m_destroyed) gtk_widget_destroy(m_widget);
    g_object_unref(m_widget);
    // The parent is told last, when the child's widget no longer counts. It may itself be gone,
    // hence the lookup.
    if (!IsTopLevel()) {
        if (GtkWindowState* parentState = Parent()) parentState->ChildShapeChanged();
    }
}

// Finds the nearest window around a widget: an inner part of a control has no state of its own, so
// the walk climbs until an ancestor has one.
GtkWindowState* GtkWindowState::FromWidget(GtkWidget* widget) {
    for (GtkWidget* w = widget; w; w = gtk_widget_get_parent(w)) {
        if (auto* state = static_cast<GtkWindowState*>(g_object_get_data(G_OBJECT(w), kStateKey))) return state;
    }
    return nullptr;
}

// A cast across the two bases of GtkWindowBase. It gives null for a null window and for one not
// built on GtkWindowState, such as GtkWebView.
GtkWindowState* GtkWindowState::FromWindow(Window* window) { return dynamic_cast<GtkWindowState*>(window); }

GtkWindowState* GtkWindowState::Parent() const { return m_parentId ? m_ui.Find(m_parentId) : nullptr; }

GtkWindow* GtkWindowState::TopLevelWindow() const {
    if (!Alive()) return nullptr;
    // For a widget not yet inside a window GTK returns the topmost ancestor, whatever it is, so
    // the type has to be checked.
    GtkWidget* top = gtk_widget_get_toplevel(m_widget);
    return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

// Only the flag changes: the object belongs to its creator and may live on without its widget.
void GtkWindowState::OnWidgetDestroyed(GtkWidget*, gpointer self) {
    static_cast<GtkWindowState*>(self)->m_destroyed = true;
}

// Like a message walking up from the window it is for: the window itself,
// then its parents, then the owners of the top-level window.
bool GtkWindowState::PreTranslateKey(const KeyEvent& key) {
    for (GtkWindowState* w = this; w;) {
        const KeyRoute route = w->m_events ? w->m_events->OnPreTranslateKey(key) : KeyRoute::PassOn;
        // Any answer but PassOn ends the walk. Discard swallows the key; another route returns
        // false, so the key goes to its widget without the parents being asked.
        if (route != KeyRoute::PassOn) return route == KeyRoute::Discard;
        // From a control in a dialog owned by the main window the order is control, dialog, main
        // window; a lookup that finds nothing ends it.
        w = w->m_parentId ? w->Parent() : m_ui.Find(w->m_owner);
    }
    return false;
}

bool GtkWindowState::PreTranslateMouse(const MouseEvent& screenEvent) {
    for (GtkWindowState* w = this; w;) {
        if (w->m_events && w->m_events->OnPreTranslateMouse(screenEvent)) return true;
        w = w->m_parentId ? w->Parent() : m_ui.Find(w->m_owner);
    }
    return false;
}

// The text is kept in the caller's encoding for GetText, and only the widget's copy is converted
// to UTF-8.
void GtkWindowState::SetText(const std::string& text) {
    m_text = text;
    if (Alive()) ApplyText(m_ui.Text().AnsiToUtf8(text));
}

void GtkWindowState::ApplyText(const std::string& utf8) {
    if (IsTopLevel()) gtk_window_set_title(GTK_WINDOW(m_widget), utf8.c_str());
}

// The events go out before this returns, without waiting for the window system's configure event.
void GtkWindowState::SetRect(const Rect& rect) {
    ApplyRect(rect);
    Report(rect);
}

void GtkWindowState::ApplyRect(const Rect& rect) {
    if (!Alive()) return;
    const int width = std::max(rect.Width(), 0);
    const int height = std::max(rect.Height(), 0);
    if (IsTopLevel()) {
        BeforeApplyRect();
        GtkWindow* window = GTK_WINDOW(m_widget);
        gtk_window_move(window, rect.left, rect.top);
        gtk_window_resize(window, std::max(width, 1), std::max(height, 1));
        // GTK refuses window sizes below 1, so the clamped size is what the configure event will
        // carry and what must be remembered. A request for 0 x 0 at (10, 20) is stored as 1 x 1 at
        // (10, 20); stored unclamped, its answer would look like an outside change.
        m_requested.push_back(Rect::FromSize(rect.left, rect.top, std::max(width, 1), std::max(height, 1)));
        if (m_requested.size() > kMaxRequested) m_requested.pop_front();
        return;
    }
    GtkWindowState* parentState = Parent();
    GtkWidget* container = parentState ? parentState->ChildContainer() : nullptr;
    // gtk_fixed_move accepts only a child of that very container.
    if (container && gtk_widget_get_parent(m_widget) == container) {
        gtk_fixed_move(GTK_FIXED(container), m_widget, rect.left, rect.top);
    }
    int requestWidth = width;
    int requestHeight = height;
    // Lets a window kind ask for another size than its rectangle; the base version leaves both
    // values alone.
    ChildSizeRequest(rect, requestWidth, requestHeight);
    gtk_widget_set_size_request(m_widget, requestWidth, requestHeight);
    if (parentState) parentState->ChildShapeChanged();
}

void GtkWindowState::ChildSizeRequest(const Rect&, int&, int&) const {}

// The new rectangle is stored before the events, so a handler asking for it gets the new one. A
// move from (0, 0) to (5, 0) at the same size sends OnMoved only. OnMoved may delete the window,
// hence the check before OnResized.
void GtkWindowState::Report(const Rect& rect) {
    const bool moved = rect.left != m_rect.left || rect.top != m_rect.top;
    const bool sized = rect.Width() != m_rect.Width() || rect.Height() != m_rect.Height();
    m_rect = rect;
    if (!m_events) return;
    const std::shared_ptr<bool> alive = m_alive;
    if (moved) m_events->OnMoved({rect.left, rect.top});
    if (sized && *alive) m_events->OnResized({rect.Width(), rect.Height()});
}

void GtkWindowState::Show(ShowCommand command) {
    if (!Alive()) return;
    if (command == ShowCommand::Hide) {
        gtk_widget_hide(m_widget);
        return;
    }
    gtk_widget_show(m_widget);
    if (!IsTopLevel()) {
        if (GtkWindowState* parentState = Parent()) parentState->ChildShapeChanged();
        return;
    }
    GtkWindow* window = GTK_WINDOW(m_widget);
    // The flag is set at once, and OnWindowState later brings it in line with what the window
    // manager did. Commands not named here leave the minimized state alone.
    if (command == ShowCommand::Minimize) {
        m_minimized = true;
        gtk_window_iconify(window);
    } else if (command == ShowCommand::ShowNormal || command == ShowCommand::Restore) {
        m_minimized = false;
        gtk_window_deiconify(window);
    }
}

bool GtkWindowState::IsVisible() const { return Alive() && gtk_widget_get_visible(m_widget); }

void GtkWindowState::Invalidate() {
    if (!Alive()) return;
    // While redraw is off, any number of calls leave one mark, and SetRedraw turns that into a
    // single draw.
    if (!m_redraw) {
        m_drawPending = true;
        return;
    }
    gtk_widget_queue_draw(m_widget);
}

void GtkWindowState::SetRedraw(bool on) {
    m_redraw = on;
    if (on && m_drawPending && Alive()) {
        m_drawPending = false;
        gtk_widget_queue_draw(m_widget);
    }
}

void GtkWindowState::SetEnabled(bool enabled) {
    if (Alive()) gtk_widget_set_sensitive(m_widget, enabled);
}

bool GtkWindowState::IsEnabled() const { return Alive() && gtk_widget_get_sensitive(m_widget); }

// Closes nothing itself: the events object decides, both for this call and for the window
// manager's close button.
void GtkWindowState::Close() {
    if (m_events) m_events->OnCloseRequested();
}

void GtkWindowState::SetFocus() {
    if (!Alive()) return;
    if (IsTopLevel()) {
        gtk_window_present(GTK_WINDOW(m_widget));
    } else {
        gtk_widget_grab_focus(m_widget);
    }
}

void GtkWindowState::InitTopLevel() {
    GtkWindow* window = GTK_WINDOW(m_widget);
    // Without a frame the window's rectangle is its client area, which is why
    // GtkUi::AdjustForCaptionFrame returns its argument unchanged.
    gtk_window_set_decorated(window, FALSE);
    gtk_widget_add_events(m_widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                        GDK_LEAVE_NOTIFY_MASK | GDK_KEY_PRESS_MASK | GDK_FOCUS_CHANGE_MASK |
                                        GDK_STRUCTURE_MASK);
    if (GtkWindowState* owner = m_ui.Find(m_owner)) {
        // The owner may be a child control, so the window it sits in is the one to stay above.
        if (GtkWindow* ownerWindow = owner->TopLevelWindow()) gtk_window_set_transient_for(window, ownerWindow);
    }
    g_signal_connect(m_widget, "configure-event", G_CALLBACK(OnConfigure), this);
    g_signal_connect(m_widget, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(m_widget, "window-state-event", G_CALLBACK(OnWindowState), this);
    g_signal_connect(m_widget, "map-event", G_CALLBACK(OnMap), this);
    g_signal_connect(m_widget, "focus-in-event", G_CALLBACK(OnFocusIn), this);
    g_signal_connect(m_widget, "focus-out-event", G_CALLBACK(OnFocusOut), this);
    // Connected after the default handler, which offers the key to the focused child first.
    g_signal_connect_after(m_widget, "key-press-event", G_CALLBACK(OnKeyPressAfter), this);
    for (const char* signal : {"button-press-event", "button-release-event", "motion-notify-event"}) {
        g_signal_connect(m_widget, signal, G_CALLBACK(OnTopLevelMouse), this);
    }
}

gboolean GtkWindowState::OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
    static_cast<GtkWindowState*>(self)->Configured(Rect::FromSize(event->x, event->y, event->width, event->height));
    // FALSE lets GTK's own handler run as well and take in the new size.
    return FALSE;
}

// The window system's answer to one of our requests is not news; anything
// else is the user's or the window manager's doing, which the behaviour may
// correct as it would while the user drags.
void GtkWindowState::Configured(const Rect& rect) {
    auto answered = std::find(m_requested.begin(), m_requested.end(), rect);
    if (answered != m_requested.end()) {
        // Earlier requests go with the answered one, since the window system may merge several.
        // With A, B and C open, an answer to B drops A and B and still waits for C.
        m_requested.erase(m_requested.begin(), answered + 1);
        return;
    }
    // After an outside change the open requests are no longer a reliable guide, so a later event
    // equal to one of them is treated as news.
    m_requested.clear();
    if (rect == m_rect) return;
    Rect proposed = rect;
    const bool moved = rect.left != m_rect.left || rect.top != m_rect.top;
    const bool sized = rect.Width() != m_rect.Width() || rect.Height() != m_rect.Height();
    const std::shared_ptr<bool> alive = m_alive;
    OnExternalRect(proposed, moved, sized);
    if (!*alive) return;
    // Suppose the user drags the width to 90 and OnSizing raises it to 100: 100 is applied, which
    // also puts it among the requests so that its answer is ignored, and 100 is what gets
    // reported.
    if (!(proposed == rect)) ApplyRect(proposed);
    Report(proposed);
}

void GtkWindowState::OnExternalRect(Rect& proposed, bool moved, bool sized) {
    if (!m_events) return;
    // Dragging the left or top edge changes position and size together, and that counts as sizing.
    if (sized) {
        m_events->OnSizing(proposed);
    } else if (moved) {
        m_events->OnMoving(proposed);
    }
}

gboolean GtkWindowState::OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<GtkWindowState*>(self)->Close();
    return TRUE;  // the behaviour decides whether the window goes
}

gboolean GtkWindowState::OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    if (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) {
        static_cast<GtkWindowState*>(self)->m_minimized = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    }
    return FALSE;
}

gboolean GtkWindowState::OnMap(GtkWidget*, GdkEvent*, gpointer self) {
    auto* state = static_cast<GtkWindowState*>(self);
    state->m_ui.RaiseOwnedWindows(state->m_id);
    return FALSE;
}

gboolean GtkWindowState::OnFocusIn(GtkWidget* widget, GdkEventFocus*, gpointer self) {
    auto* state = static_cast<GtkWindowState*>(self);
    if (!state->m_events) return FALSE;
    const std::shared_ptr<bool> alive = state->m_alive;
    state->m_events->OnActivate(AnyButtonHeld(widget) ? Activation::ClickActive : Activation::Active);
    // Focus is the window's own only when no child widget holds it; otherwise activation is all
    // there is to report.
    if (*alive && !gtk_window_get_focus(GTK_WINDOW(widget))) state->m_events->OnFocusGained();
    return FALSE;
}

gboolean GtkWindowState::OnFocusOut(GtkWidget* widget, GdkEventFocus*, gpointer self) {
    auto* state = static_cast<GtkWindowState*>(self);
    if (!state->m_events) return FALSE;
    const std::shared_ptr<bool> alive = state->m_alive;
    state->m_ui.SetDeactivating(state);
    state->m_events->OnActivate(Activation::Inactive);
    // The window was deleted by its own event, so state must not be touched again.
    if (!*alive) return FALSE;
    state->m_ui.SetDeactivating(nullptr);
    if (!gtk_window_get_focus(GTK_WINDOW(widget))) state->m_events->OnFocusLost();
    return FALSE;
}

// Runs only when the focused child did not take the key: a window without a
// focused child takes it itself.
gboolean GtkWindowState::OnKeyPressAfter(GtkWidget* widget, GdkEventKey* event, gpointer self) {
    auto* state = static_cast<GtkWindowState*>(self);
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget));
    // A focused child that left the key unused ends the matter: the window does not get it in the
    // child's place.
    if (focus && focus != widget) return FALSE;
    if (state->m_events) state->m_events->OnKeyDown(ToKeyEvent(*event));
    return TRUE;
}

gboolean GtkWindowState::OnTopLevelMouse(GtkWidget* widget, GdkEvent* event, gpointer self) {
    // Events of child windows that bubbled up are the children's business.
    if (event->any.window != gtk_widget_get_window(widget)) return FALSE;
    static_cast<GtkWindowState*>(self)->OnClientMouse(*event);
    return TRUE;
}

// The caller supplies the point in client coordinates, and it replaces the one translated from the
// event. Events that ToMouseEvent cannot translate are dropped.
void GtkWindowState::EmitClientMouse(const GdkEvent& event, Point client) {
    MouseEvent mouse;
    if (!m_events || !ToMouseEvent(event, mouse)) return;
    mouse.point = client;
    m_events->OnMouse(mouse);
}

}  // namespace platform::gtk
