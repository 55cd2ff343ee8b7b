// The tray icon where a StatusNotifier host runs: run on a private session bus
// (dbus-run-session) where the test itself plays the desktop's watcher.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "platform/gtk/GtkTrayIcon.h"

namespace {

using platform::gtk::GtkTrayIcon;

// GDBus checks incoming calls against this description before it passes them on, so OnCall can
// unpack its one string without testing the type first. A method added here needs an answer in
// OnCall, a property one in OnGet.
constexpr const char* kWatcherXml =
    "<node><interface name='org.kde.StatusNotifierWatcher'>"
    "<method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>"
    "<method name='RegisterStatusNotifierHost'><arg type='s' direction='in'/></method>"
    "<property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
    "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
    "<property name='ProtocolVersion' type='i' access='read'/>"
    "<signal name='StatusNotifierItemRegistered'><arg type='s'/></signal>"
    "</interface></node>";

bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    // Monotonic time is in microseconds, hence the factor: 10000 ms become 10000000.
    const gint64 end = g_get_monotonic_time() + gint64{timeoutMs} * 1000;
    while (!done()) {
        if (g_get_monotonic_time() > end) return false;
        // FALSE keeps the iteration from blocking, so the deadline is still checked when no event
        // arrives. The short sleep keeps the loop from spinning.
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(2000);
    }
    return true;
}

// The desktop's side: the watcher that items register with, with or without a
// host that shows them. It answers from a thread of its own, on a connection
// of its own, as another process would: the client asks it synchronously.
class StandInWatcher {
public:
    // Returns when the name is owned, when that has failed, or after ten seconds, so a test has to
    // check Owned() before it relies on the watcher.
    explicit StandInWatcher(bool hostRegistered) : m_hostRegistered(hostRegistered) {
        m_context = g_main_context_new();
        m_loop = g_main_loop_new(m_context, FALSE);
        // Started in the body, when the context, the loop and all members exist, because Serve
        // uses them at once.
        m_thread = std::thread([this] { Serve(); });
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_owned || m_failed; });
    }
    ~StandInWatcher() {
        // The quit request goes through the watcher's own context, so its thread carries it out
        // from inside the running loop.
        g_main_context_invoke(m_context, [](gpointer loop) { g_main_loop_quit(static_cast<GMainLoop*>(loop)); return G_SOURCE_REMOVE; }, m_loop);
        // Serve works with the loop and the context until it returns, so both may be released only
        // after the join.
        m_thread.join();
        g_main_loop_unref(m_loop);
        g_main_context_unref(m_context);
    }

    bool Owned() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_owned;
    }
    // "sender|path" of each item registered.
    std::vector<std::string> Items() {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The list is copied under the lock, so the test can read its copy while further items
        // register.
        return m_items;
    }

private:
    void Serve() {
        // GDBus delivers calls and name callbacks to the context that is the thread's default when
        // they are set up. This must come before the registrations, or they would go to the
        // default context that the test pumps.
        g_main_context_push_thread_default(m_context);
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        // g_bus_get_sync would hand back the connection shared by the whole process, so a new one
        // is opened from the address. The message bus flag makes it introduce itself to the bus
        // and get a unique name.
        GDBusConnection* bus = address ? g_dbus_connection_new_for_address_sync(
            address, static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                       G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr) : nullptr;
        g_free(address);
        guint object = 0;
        guint name = 0;
        if (bus) {
            GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
            static const GDBusInterfaceVTable vtable = {&StandInWatcher::OnCall, &StandInWatcher::OnGet, nullptr, {}};
            // The object is in place before the name is requested, so a client that sees the name
            // also finds the object.
            object = g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", node->interfaces[0], &vtable,
                                                       this, nullptr, nullptr);
            // The registration holds its own reference to the interface description, so the node
            // can go now.
            g_dbus_node_info_unref(node);
            name = g_bus_own_name_on_connection(bus, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
                                                &StandInWatcher::OnNameAcquired, &StandInWatcher::OnNameLost, this,
                                                nullptr);
            g_main_loop_run(m_loop);
            g_bus_unown_name(name);
            g_dbus_connection_unregister_object(bus, object);
            // Giving up the name only queues messages; the flush sends them before the connection
            // is dropped.
            g_dbus_connection_flush_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        } else {
            // Without this, a missing bus would keep the constructor waiting for its full ten
            // seconds.
            Signal([this] { m_failed = true; });
        }
        g_main_context_pop_thread_default(m_context);
    }

    // The change is made under the mutex that the constructor waits with, so a wake-up cannot slip
    // in between its check and its wait.
    void Signal(const std::function<void()>& change) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            change();
        }
        m_changed.notify_all();
    }

    static void OnNameAcquired(GDBusConnection*, const gchar*, gpointer self) {
        auto* watcher = static_cast<StandInWatcher*>(self);
        watcher->Signal([watcher] { watcher->m_owned = true; });
    }
    // GDBus also reports a name that could not be acquired at all this way, which ends the
    // constructor's wait early.
    static void OnNameLost(GDBusConnection*, const gchar*, gpointer self) {
        auto* watcher = static_cast<StandInWatcher*>(self);
        watcher->Signal([watcher] { watcher->m_failed = true; });
    }
    static void OnCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
        if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
            const gchar* item = nullptr;
            // "&s" borrows the text from parameters, so it is copied into entry and never freed
            // here.
            g_variant_get(parameters, "(&s)", &item);
            auto* watcher = static_cast<StandInWatcher*>(self);
            const std::string entry = std::string(sender) + "|" + item;
            watcher->Signal([watcher, entry] { watcher->m_items.push_back(entry); });
        }
        // Every call gets an answer, since the caller may be blocked waiting for it. None of the
        // methods declares a result, so an empty reply fits them all.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
    static GVariant* OnGet(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                           GError**, gpointer self) {
        if (g_strcmp0(property, "IsStatusNotifierHostRegistered") == 0) {
            return g_variant_new_boolean(static_cast<StandInWatcher*>(self)->m_hostRegistered);
        }
        if (g_strcmp0(property, "ProtocolVersion") == 0) return g_variant_new_int32(0);
        // Only RegisteredStatusNotifierItems is left at this point, and it is answered with an
        // empty list.
        return g_variant_new_strv(nullptr, 0);
    }

    // Fixed at construction, so OnGet reads it on the watcher's thread without the lock.
    const bool m_hostRegistered;
    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    std::thread m_thread;
    // Guards m_owned, m_failed and m_items, which the watcher's thread writes and the test's
    // thread reads.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_owned = false;
    bool m_failed = false;
    std::vector<std::string> m_items;
};

// Calls a method on the item's side and returns its reply (null on error).
GVariant* Call(GDBusConnection* bus, const std::string& name, const std::string& path, const char* interface,
               const char* method, GVariant* parameters) {
    GVariant* reply = nullptr;
    bool done = false;
    struct Pending {
        GVariant** reply;
        bool* done;
    } pending{&reply, &done};
    // The 5000 ms limit is shorter than PumpUntil's 10000 ms, so a silent item ends in an error
    // callback while the locals behind pending still exist.
    g_dbus_connection_call(
        bus, name.c_str(), path.c_str(), interface, method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
        nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* p = static_cast<Pending*>(data);
            *p->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
            *p->done = true;
        },
        &pending);
    PumpUntil([&] { return done; });
    return reply;
}

class GtkTrayIndicatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    }
};

TEST_F(GtkTrayIndicatorTest, WithAHostTheIconIsAnIndicatorWhoseEntryBringsTheWindowBack) {
    // Declared before the icon, so the host is there when the icon chooses its form and stays
    // until the icon is gone.
    StandInWatcher watcher(true);
    ASSERT_TRUE(watcher.Owned());
    ASSERT_TRUE(GtkTrayIcon::StatusNotifierHostRuns());
    std::vector<unsigned> clicks;
    GtkTrayIcon icon("\xE6\xB8\xB8\xE6\x88\x8F", [&clicks](unsigned message) { clicks.push_back(message); });
    ASSERT_TRUE(icon.IsIndicator());
    // Registration happens later, in the main loop, so the new icon has to be pumped before its
    // item can be looked up.
    ASSERT_TRUE(PumpUntil([&] { return !watcher.Items().empty(); })) << "the item never registered";
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);

    // Where the item lives: its sender, and its path when it registered one.
    const std::string registered = watcher.Items().front();
    // An entry such as ":1.7|/some/path" splits at the bar into the sender ":1.7" and the path
    // "/some/path".
    const std::string sender = registered.substr(0, registered.find('|'));
    std::string path = registered.substr(registered.find('|') + 1);
    // An item may register with a bus name instead of a path; it then lives at the conventional
    // path.
    if (path.empty() || path[0] != '/') path = "/StatusNotifierItem";

    GVariant* menu = Call(bus, sender, path, "org.freedesktop.DBus.Properties", "Get",
                          g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Menu"));
    ASSERT_NE(menu, nullptr);
    GVariant* menuPath = nullptr;
    // Get returns its value wrapped in a variant, so the path has to be unwrapped before it can be
    // read.
    g_variant_get(menu, "(v)", &menuPath);
    const std::string menuObject = g_variant_get_string(menuPath, nullptr);
    g_variant_unref(menuPath);
    g_variant_unref(menu);

    // The menu's one entry carries the tip; clicking it is a left click.
    GVariant* layout = Call(bus, sender, menuObject, "com.canonical.dbusmenu", "GetLayout",
                            g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
    ASSERT_NE(layout, nullptr);
    // Child 0 of the reply is the layout's revision and child 1 the root entry. An entry is made
    // of an id, its properties and its children, which is why index 2 follows.
    GVariant* root = g_variant_get_child_value(layout, 1);
    GVariant* children = g_variant_get_child_value(root, 2);
    ASSERT_EQ(g_variant_n_children(children), 1u);
    // Each child is boxed in a variant of its own, and the entry inside has the same three parts
    // as the root.
    GVariant* boxed = g_variant_get_child_value(children, 0);
    GVariant* entry = g_variant_get_variant(boxed);
    gint32 entryId = 0;
    g_variant_get_child(entry, 0, "i", &entryId);
    GVariant* properties = g_variant_get_child_value(entry, 1);
    const gchar* label = nullptr;
    EXPECT_TRUE(g_variant_lookup(properties, "label", "&s", &label));
    // label points into properties, so it has to be compared before the values are released below.
    EXPECT_STREQ(label, "\xE6\xB8\xB8\xE6\x88\x8F");
    for (GVariant* value : {properties, entry, boxed, children, root, layout}) g_variant_unref(value);
    GVariant* clicked = Call(bus, sender, menuObject, "com.canonical.dbusmenu", "Event",
                             g_variant_new("(isvu)", entryId, "clicked", g_variant_new_int32(0), 0u));
    // The reply carries nothing to check; the proof of the click is that it arrives in clicks.
    if (clicked) g_variant_unref(clicked);
    EXPECT_TRUE(PumpUntil([&] { return !clicks.empty(); }));
    EXPECT_EQ(clicks, std::vector<unsigned>{GtkTrayIcon::kLeftButtonUp});
    g_object_unref(bus);
}

TEST_F(GtkTrayIndicatorTest, AWatcherWithoutAHostOrNoWatcherGivesTheClassicIcon) {
    {
        // The inner scope ends the watcher, so the second half runs with none on the bus.
        StandInWatcher watcher(false);
        ASSERT_TRUE(watcher.Owned());
        EXPECT_FALSE(GtkTrayIcon::StatusNotifierHostRuns());
        // A watcher alone would accept the item, but nothing would draw it, so the icon must not
        // become an indicator.
        GtkTrayIcon icon("tip", [](unsigned) {});
        EXPECT_FALSE(icon.IsIndicator());
    }
    // The bus may need a moment to drop the name. The result is ignored because the next line
    // makes the same check and reports it.
    PumpUntil([] { return !GtkTrayIcon::StatusNotifierHostRuns(); }, 2000);
    EXPECT_FALSE(GtkTrayIcon::StatusNotifierHostRuns());
    GtkTrayIcon icon("tip", [](unsigned) {});
    EXPECT_FALSE(icon.IsIndicator());
}

}  // namespace
