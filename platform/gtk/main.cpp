// The Linux client: GTK on X11, the application's start-up, then its windows.

#include <gtk/gtk.h>

#include <cstdio>
#include <memory>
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
    LauncherApp app(platform,
                    [&platform](LauncherApp& owner, const std::string& startUrl) -> std::unique_ptr<GameWindow> {
                        GameDialogLocator locator = [&owner] {
                            return dynamic_cast<CGameDialog*>(owner.GetGameDialog());
                        };
                        auto dialog = std::make_unique<CGameDialog>(platform, owner.GetSkinConfig(), locator);
                        dialog->SetStartUrl(startUrl);
                        return dialog;
                    },
                    std::move(arguments));
    app.InitInstance();
    return app.ExitInstance();
}
