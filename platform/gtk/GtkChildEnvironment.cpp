/*
 * Sets a web engine variable in this process's environment and withholds it from started programs;
 * an atomic flag, set only after the variable was added here, tells them when to strip it.
 */
#include "platform/gtk/GtkChildEnvironment.h"

#include <atomic>

namespace platform::gtk {

namespace {

constexpr const char* kNoCompositing = "WEBKIT_DISABLE_COMPOSITING_MODE";

// The process's environment is one per process: so is what we added to it.
std::atomic<bool> g_addedNoCompositing{false};

}  // namespace

void GtkChildEnvironment::DisableWebCompositing() {
    // A variable that already exists leaves the flag false, so child programs still inherit the
    // user's own value.
    if (g_addedNoCompositing || g_getenv(kNoCompositing)) return;
    g_setenv(kNoCompositing, "1", FALSE);
    g_addedNoCompositing = true;
}

gchar** GtkChildEnvironment::ForChild() {
    gchar** environment = g_get_environ();
    return g_addedNoCompositing ? g_environ_unsetenv(environment, kNoCompositing) : environment;
}

void GtkChildEnvironment::OpenUri(const char* uri) {
    GAppLaunchContext* context = g_app_launch_context_new();
    if (g_addedNoCompositing) g_app_launch_context_unsetenv(context, kNoCompositing);
    g_app_info_launch_default_for_uri(uri, context, nullptr);
    g_object_unref(context);
}

}  // namespace platform::gtk
