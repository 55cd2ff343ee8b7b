#pragma once

#include "platform/gtk/GtkWindowState.h"

namespace platform::gtk {

// The Window operations of every window kind, from the shared state.
template <class Interface>
class GtkWindowBase : public Interface, public GtkWindowState {
public:
    using GtkWindowState::GtkWindowState;
    // A window kind connects its handlers with itself as their data: none of
    // them may run while the widget goes.
    ~GtkWindowBase() override {
        if (GtkWidget* widget = Widget()) g_signal_handlers_disconnect_by_data(widget, static_cast<void*>(this));
    }
    WindowId Id() const override { return GtkWindowState::Id(); }
    void SetText(const std::string& text) override { GtkWindowState::SetText(text); }
    std::string GetText() const override { return GtkWindowState::GetText(); }
    Rect GetRect() const override { return GtkWindowState::GetRect(); }
    void SetRect(const Rect& rect) override { GtkWindowState::SetRect(rect); }
    void Show(ShowCommand command) override { GtkWindowState::Show(command); }
    bool IsVisible() const override { return GtkWindowState::IsVisible(); }
    void Invalidate() override { GtkWindowState::Invalidate(); }
    void SetRedraw(bool on) override { GtkWindowState::SetRedraw(on); }
    void SetEnabled(bool enabled) override { GtkWindowState::SetEnabled(enabled); }
    bool IsEnabled() const override { return GtkWindowState::IsEnabled(); }
    void Close() override { GtkWindowState::Close(); }
    void SetFocus() override { GtkWindowState::SetFocus(); }
};

}  // namespace platform::gtk
