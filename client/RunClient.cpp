#include "client/RunClient.h"

#include <utility>

#include "app/LauncherApp.h"
#include "client/GameWindowFactory.h"

int RunClient(platform::Platform& platform, std::vector<std::string> arguments, const ClientStartHook& onStart) {
    LauncherApp app(platform, MakeGameWindowFactory(platform), std::move(arguments));
    if (onStart) onStart(app);
    app.InitInstance();
    return app.ExitInstance();
}
