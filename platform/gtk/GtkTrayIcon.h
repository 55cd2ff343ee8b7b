#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace platform::gtk {

// One notification-area icon (GtkStatusIcon). Its clicks come out as the
// Windows mouse messages the behaviour knows: a left click as a left button
// up, the context-menu click as a right button up.
class GtkTrayIcon {
public:
    static constexpr unsigned kLeftButtonUp = 0x202;
    static constexpr unsigned kRightButtonUp = 0x205;

    GtkTrayIcon(const std::string& tipUtf8, std::function<void(unsigned)> notify);
    ~GtkTrayIcon();
    GtkTrayIcon(const GtkTrayIcon&) = delete;
    GtkTrayIcon& operator=(const GtkTrayIcon&) = delete;

    // The native icon (tests fire its signals).
    GObject* Native() const { return m_icon; }

private:
    static void OnActivate(GObject*, gpointer self);
    static void OnPopupMenu(GObject*, guint, guint, gpointer self);

    GObject* m_icon;
    std::function<void(unsigned)> m_notify;
};

}  // namespace platform::gtk
