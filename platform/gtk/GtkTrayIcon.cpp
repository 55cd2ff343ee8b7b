#include "platform/gtk/GtkTrayIcon.h"
#include "platform/gtk/GObjectOwner.h"

#include <dlfcn.h>
#include <glib/gstdio.h>

#include <cstdlib>

namespace platform::gtk {

namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
// The host answers at once or not at all; hiding the window must not hang.
constexpr int kWatcherTimeoutMs = 300;
constexpr const char* kIconName = "tray";

// The indicator library's entry points, from its documented C interface.
struct IndicatorLibrary {
    using New = GObject* (*)(const gchar* id, const gchar* iconName, int category);
    using SetInt = void (*)(GObject*, int);
    using SetMenu = void (*)(GObject*, GtkMenu*);
    using SetText = void (*)(GObject*, const gchar*);
    using SetIcon = void (*)(GObject*, const gchar* name, const gchar* description);
    using SetTarget = void (*)(GObject*, GtkWidget*);
    static constexpr int kCategoryApplicationStatus = 0;
    static constexpr int kStatusActive = 1;

    New create = nullptr;
    SetInt setStatus = nullptr;
    SetMenu setMenu = nullptr;
    SetText setTitle = nullptr;
    SetText setThemePath = nullptr;
    SetIcon setIcon = nullptr;
    SetTarget setSecondaryTarget = nullptr;

    bool Loaded() const {
        return create && setStatus && setMenu && setTitle && setThemePath && setIcon && setSecondaryTarget;
    }

    // Loaded once, kept for the process: an indicator may outlive any one icon.
    static const IndicatorLibrary& Get() {
        static const IndicatorLibrary library = Load();
        return library;
    }

    static IndicatorLibrary Load() {
        IndicatorLibrary library;
        void* handle = dlopen("libayatana-appindicator3.so.1", RTLD_LAZY | RTLD_LOCAL);
        if (!handle) return library;
        library.create = reinterpret_cast<New>(dlsym(handle, "app_indicator_new"));
        library.setStatus = reinterpret_cast<SetInt>(dlsym(handle, "app_indicator_set_status"));
        library.setMenu = reinterpret_cast<SetMenu>(dlsym(handle, "app_indicator_set_menu"));
        library.setTitle = reinterpret_cast<SetText>(dlsym(handle, "app_indicator_set_title"));
        library.setThemePath = reinterpret_cast<SetText>(dlsym(handle, "app_indicator_set_icon_theme_path"));
        library.setIcon = reinterpret_cast<SetIcon>(dlsym(handle, "app_indicator_set_icon_full"));
        library.setSecondaryTarget =
            reinterpret_cast<SetTarget>(dlsym(handle, "app_indicator_set_secondary_activate_target"));
        return library;
    }
};

// Without a bus address GLib would start a bus of its own just to ask.
bool SessionBusConfigured() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    const GText socket(g_build_filename(g_get_user_runtime_dir(), "bus", nullptr));
    return g_file_test(socket.get(), G_FILE_TEST_EXISTS);
}

// The window's icon as a picture file in a private folder, for the indicator,
// which takes icons by name from a folder.
std::string WriteIconFolder() {
    GList* icons = gtk_window_get_default_icon_list();
    if (!icons) return {};
    GdkPixbuf* largest = GDK_PIXBUF(g_list_last(icons)->data);
    for (GList* item = icons; item; item = item->next) {
        if (gdk_pixbuf_get_width(GDK_PIXBUF(item->data)) > gdk_pixbuf_get_width(largest)) {
            largest = GDK_PIXBUF(item->data);
        }
    }
    std::string path = TakeText(g_dir_make_tmp("client-tray-XXXXXX", nullptr));
    if (!path.empty()) {
        const GText file(g_build_filename(path.c_str(), "tray.png", nullptr));
        if (!gdk_pixbuf_save(largest, file.get(), "png", nullptr, nullptr)) {
            g_rmdir(path.c_str());
            path.clear();
        }
    }
    g_list_free(icons);
    return path;
}

}  // namespace

bool GtkTrayIcon::StatusNotifierHostRuns() {
    if (!SessionBusConfigured()) return false;
    const GObjectOwner<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus) return false;
    const GOwner<GVariant, g_variant_unref> reply(g_dbus_connection_call_sync(
        bus.get(), kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", kWatcherName, "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, kWatcherTimeoutMs, nullptr, nullptr));
    if (!reply) return false;
    GVariant* inner = nullptr;
    g_variant_get(reply.get(), "(v)", &inner);
    const GOwner<GVariant, g_variant_unref> value(inner);
    return g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value.get());
}

GtkTrayIcon::GtkTrayIcon(const std::string& tipUtf8, std::function<void(unsigned)> notify)
    : m_notify(std::move(notify)) {
    const GText tip = ValidUtf8(tipUtf8);
    if (!StatusNotifierHostRuns() || !MakeIndicator(tip.get())) MakeStatusIcon(tip.get());
}

bool GtkTrayIcon::MakeIndicator(const std::string& tip) {
    const IndicatorLibrary& library = IndicatorLibrary::Get();
    if (!library.Loaded()) return false;
    m_iconFolder = WriteIconFolder();
    const gchar* program = g_get_prgname();
    GObject* indicator = library.create(program ? program : "client", m_iconFolder.empty() ? "applications-games" : kIconName,
                                        IndicatorLibrary::kCategoryApplicationStatus);
    if (!indicator) return false;
    if (!m_iconFolder.empty()) {
        library.setThemePath(indicator, m_iconFolder.c_str());
        library.setIcon(indicator, kIconName, tip.c_str());
    }
    library.setTitle(indicator, tip.c_str());
    // An indicator is a menu: its one entry, the tip, brings the window back,
    // as any click on the classic icon does.
    m_menu = SinkOwned(gtk_menu_new());
    GtkWidget* entry = gtk_menu_item_new_with_label(tip.c_str());
    g_signal_connect(entry, "activate", G_CALLBACK(OnActivate), this);
    gtk_menu_shell_append(GTK_MENU_SHELL(m_menu.get()), entry);
    gtk_widget_show_all(m_menu.get());
    library.setMenu(indicator, GTK_MENU(m_menu.get()));
    library.setSecondaryTarget(indicator, entry);
    library.setStatus(indicator, IndicatorLibrary::kStatusActive);
    m_icon.reset(indicator);
    return true;
}

// GtkStatusIcon is deprecated in favour of desktop-specific indicators, but it
// is the one notification-area icon every X11 tray still shows.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

void GtkTrayIcon::MakeStatusIcon(const std::string& tip) {
    GList* icons = gtk_window_get_default_icon_list();
    GtkStatusIcon* icon = icons ? gtk_status_icon_new_from_pixbuf(GDK_PIXBUF(icons->data))
                                : gtk_status_icon_new_from_icon_name("applications-games");
    g_list_free(icons);
    gtk_status_icon_set_tooltip_text(icon, tip.c_str());
    gtk_status_icon_set_title(icon, tip.c_str());
    gtk_status_icon_set_visible(icon, TRUE);
    m_icon.reset(G_OBJECT(icon));
    g_signal_connect(icon, "activate", G_CALLBACK(OnActivate), this);
    g_signal_connect(icon, "popup-menu", G_CALLBACK(OnPopupMenu), this);
}

GtkTrayIcon::~GtkTrayIcon() {
    if (m_menu) {
        // The entry's handler goes with the menu; the indicator leaves the bus
        // when its last reference goes.
        gtk_widget_destroy(m_menu.get());
        m_menu.reset();
    } else {
        g_signal_handlers_disconnect_by_data(m_icon.get(), this);
        gtk_status_icon_set_visible(GTK_STATUS_ICON(m_icon.get()), FALSE);
    }
    m_icon.reset();  // before its picture's file goes
    if (!m_iconFolder.empty()) {
        const GText file(g_build_filename(m_iconFolder.c_str(), "tray.png", nullptr));
        g_remove(file.get());
        g_rmdir(m_iconFolder.c_str());
    }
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
