#include "client/RunClient.h"

#include <cstdio>
#include <utility>

#include "app/LauncherApp.h"
#include "base/Log.h"
#include "client/GameWindowFactory.h"

int RunClient(platform::Platform& platform, std::vector<std::string> arguments, const ClientStartHook& onStart) {
    LauncherApp app(platform, MakeGameWindowFactory(platform), std::move(arguments));
    if (onStart) onStart(app);
    app.InitInstance();
    const int status = app.ExitInstance();
    // The message box told the player; the terminal and the exit status tell
    // whoever started the client.
    if (app.StartupFailed()) {
        const std::string& failure = app.StartupFailure();
        // The failing item may name what a damaged package holds: escaped as in the log.
        std::fprintf(stderr, "client: start-up failed%s%s\n", failure.empty() ? "" : ": ",
                     LoggableText(failure).c_str());
        if (!app.FailingItem().empty()) std::fprintf(stderr, "client: %s\n", LoggableText(app.FailingItem()).c_str());
        const std::string& log = Log::Process().Path();
        if (!log.empty()) std::fprintf(stderr, "client: the log is %s\n", log.c_str());
        return 1;
    }
    return status;
}
