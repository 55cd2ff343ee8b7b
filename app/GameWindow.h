#pragma once

#include <functional>
#include <memory>
#include <string>

class LauncherApp;

// The game window as the application runs it.
class GameWindow {
public:
    virtual ~GameWindow() = default;
    virtual void RunModal() = 0;
};

// Makes the game window on its start address.
using GameWindowFactory = std::function<std::unique_ptr<GameWindow>(LauncherApp& app, const std::string& startUrl)>;
