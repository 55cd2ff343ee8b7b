#pragma once

#include <gio/gio.h>

namespace platform::gtk {

// What this process adds to its own environment for the web engine, and keeps
// out of the programs it starts (a browser the player opens, the client
// started again after an update, which decides for itself).
class GtkChildEnvironment {
public:
    // UI thread, before the first web view exists: every page of this process
    // is drawn without accelerated compositing. Told to the engine through its
    // environment variable, the one switch it reads before its GL checks (a
    // view's settings come later: the checks would load the GL driver into the
    // UI process). A variable the user set is left alone.
    static void DisableWebCompositing();

    // Any thread: the environment a child program gets (g_strfreev it).
    static gchar** ForChild();
    // Any thread: opens uri with the desktop's default handler, in that environment.
    static void OpenUri(const char* uri);
};

}  // namespace platform::gtk
