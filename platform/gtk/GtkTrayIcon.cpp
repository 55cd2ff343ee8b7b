#include "platform/gtk/GtkTrayIcon.h"

namespace platform::gtk {

// GtkStatusIcon is deprecated in favour of desktop-specific indicators, but it
// is the one notification-area icon every X11 tray still shows.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

GtkTrayIcon::GtkTrayIcon(const std::string& tipUtf8, std::function<void(unsigned)> notify)
    : m_notify(std::move(notify)) {
    GList* icons = gtk_window_get_default_icon_list();
    GtkStatusIcon* icon = icons ? gtk_status_icon_new_from_pixbuf(GDK_PIXBUF(icons->data))
                                : gtk_status_icon_new_from_icon_name("applications-games");
    g_list_free(icons);
    gchar* tip = g_utf8_make_valid(tipUtf8.c_str(), -1);
    gtk_status_icon_set_tooltip_text(icon, tip);
    gtk_status_icon_set_title(icon, tip);
    g_free(tip);
    gtk_status_icon_set_visible(icon, TRUE);
    m_icon = G_OBJECT(icon);
    g_signal_connect(m_icon, "activate", G_CALLBACK(OnActivate), this);
    g_signal_connect(m_icon, "popup-menu", G_CALLBACK(OnPopupMenu), this);
}

GtkTrayIcon::~GtkTrayIcon() {
    g_signal_handlers_disconnect_by_data(m_icon, this);
    gtk_status_icon_set_visible(GTK_STATUS_ICON(m_icon), FALSE);
    g_object_unref(m_icon);
}

G_GNUC_END_IGNORE_DEPRECATIONS

// The owner's handler may remove this icon: nothing of it is used after.
void GtkTrayIcon::OnActivate(GObject*, gpointer self) {
    const auto notify = static_cast<GtkTrayIcon*>(self)->m_notify;
    notify(kLeftButtonUp);
}

void GtkTrayIcon::OnPopupMenu(GObject*, guint, guint, gpointer self) {
    const auto notify = static_cast<GtkTrayIcon*>(self)->m_notify;
    notify(kRightButtonUp);
}

}  // namespace platform::gtk
