// The Linux client: GTK on X11, the application's start-up, then its windows.

#include <gtk/gtk.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/LauncherApp.h"
#include "game/GameDialog.h"
#include "platform/gtk/GtkPlatform.h"

int main(int argc, char** argv) {
    // Input shapes, window positions, the tray and the hot key are X11's.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr,
                     "client: cannot open an X11 display (DISPLAY is not set or not reachable); the client "
                     "needs a graphical desktop.\n");
        return 1;
    }
    std::vector<std::string> arguments(argv + 1, argv + argc);
    platform::gtk::GtkPlatform platform;
    LauncherApp app(platform, CGameDialog::Factory(platform), std::move(arguments));
    app.InitInstance();
    return app.ExitInstance();
}
