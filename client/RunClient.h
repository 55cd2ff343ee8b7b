#pragma once

#include <functional>
#include <string>
#include <vector>

class LauncherApp;

namespace platform {
class Platform;
}

// Called once the application exists, before its start-up runs: a probe's way
// in to the running client (tests only).
using ClientStartHook = std::function<void(LauncherApp& app)>;

// The whole client on an initialised backend: the start-up, the launcher or
// the game window, the end. `arguments` is the command line after the
// program's own path. Returns the process's exit status. UI thread only.
int RunClient(platform::Platform& platform, std::vector<std::string> arguments,
              const ClientStartHook& onStart = {});
