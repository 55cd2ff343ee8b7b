// The Linux client: GTK on X11, then the client itself.

#include <gtk/gtk.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/VersionText.h"
#include "client/RunClient.h"
#include "platform/gtk/GtkPlatform.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // Answered without a display.
    if (AsksForVersion(arguments)) {
        std::fputs(VersionText(platform::gtk::GtkSystem().ModulePath()).c_str(), stdout);
        return 0;
    }
    // Input shapes, window positions, the tray and the hot key are X11's.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr,
                     "client: cannot open an X11 display (DISPLAY is not set or not reachable); the client "
                     "needs a graphical desktop.\n");
        return 1;
    }
    platform::gtk::GtkPlatform platform;
    return RunClient(platform, std::vector<std::string>(argv + 1, argv + argc));
}
