/*
 * Combines two environment settings with a look at the device nodes under /dev. The settings are
 * checked first, so either can rule out hardware GL although a device is present. The call without
 * arguments gathers the facts once per process and keeps the answer, so later changes to the
 * environment or the devices go unnoticed.
 */
#include "platform/gtk/GtkGlProbe.h"

#include <glib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace platform::gtk {

namespace {

bool IsSoftwareDriver(const char* name) {
    return g_ascii_strcasecmp(name, "llvmpipe") == 0 || g_ascii_strcasecmp(name, "softpipe") == 0 ||
           g_ascii_strcasecmp(name, "swrast") == 0 || g_ascii_strcasecmp(name, "lavapipe") == 0;
}

// Mesa reads the variable as a boolean: unset, empty, "0" and "false" leave it off.
bool IsSet(const char* flag) {
    // "False" is off as well, while "1" or "no" counts as set.
    return flag && *flag && std::string(flag) != "0" && g_ascii_strcasecmp(flag, "false") != 0;
}

// A render node (any DRM driver) or the proprietary driver's control device.
bool HasGpuDevice() {
    if (access("/dev/nvidiactl", R_OK | W_OK) == 0) return true;
    GDir* dir = g_dir_open("/dev/dri", 0, nullptr);
    if (!dir) return false;
    bool found = false;
    while (const gchar* name = g_dir_read_name(dir)) {
        if (!g_str_has_prefix(name, "renderD")) continue;
        const std::string path = std::string("/dev/dri/") + name;
        if (access(path.c_str(), R_OK | W_OK) == 0) {
            found = true;
            // Leaves the loop rather than the function, so that the directory is still closed.
            break;
        }
    }
    g_dir_close(dir);
    return found;
}

}  // namespace

bool HasHardwareGl(const GlFacts& facts) {
    if (IsSet(facts.alwaysSoftware)) return false;
    if (facts.galliumDriver && IsSoftwareDriver(facts.galliumDriver)) return false;
    return facts.renderNode;
}

bool HasHardwareGl() {
    static const bool hardware = HasHardwareGl(
        GlFacts{std::getenv("LIBGL_ALWAYS_SOFTWARE"), std::getenv("GALLIUM_DRIVER"), HasGpuDevice()});
    return hardware;
}

}  // namespace platform::gtk
