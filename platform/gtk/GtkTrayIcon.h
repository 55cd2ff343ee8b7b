#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "platform/gtk/GObjectOwner.h"

namespace platform::gtk {

// One notification-area icon. Where a StatusNotifier host runs (GNOME with its
// extension, KDE, most current panels) it is an application indicator, loaded
// at run time so that desktops without one pay nothing; elsewhere it is a
// GtkStatusIcon for XEmbed trays. Its clicks come out as the Windows mouse
// messages the behaviour knows: a left click as a left button up, the
// context-menu click as a right button up; the indicator's one menu entry
// (the tip) as a left click.
class GtkTrayIcon {
public:
    static constexpr unsigned kLeftButtonUp = 0x202;
    static constexpr unsigned kRightButtonUp = 0x205;

    GtkTrayIcon(const std::string& tipUtf8, std::function<void(unsigned)> notify);
    ~GtkTrayIcon();
    GtkTrayIcon(const GtkTrayIcon&) = delete;
    GtkTrayIcon& operator=(const GtkTrayIcon&) = delete;

    // Whether the session bus has a StatusNotifier watcher with a host.
    static bool StatusNotifierHostRuns();

    // The native icon: the GtkStatusIcon, or the indicator (tests fire its signals).
    GObject* Native() const { return m_icon.get(); }
    bool IsIndicator() const { return m_menu != nullptr; }

private:
    bool MakeIndicator(const std::string& tip);
    void MakeStatusIcon(const std::string& tip);
    static void OnActivate(GObject*, gpointer self);
    static void OnPopupMenu(GObject*, guint, guint, gpointer self);

    GObjectOwner<GObject> m_icon;
    GObjectOwner<GtkWidget> m_menu;  // the indicator's menu
    std::string m_iconFolder;     // the indicator's picture, while it shows
    std::function<void(unsigned)> m_notify;
};

}  // namespace platform::gtk
