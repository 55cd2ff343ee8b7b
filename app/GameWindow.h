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

// How the program reached the game window. A game that came through the
// launcher goes back to it (a fresh instance) when the player closes it; one
// that is the program's first window ends the program.
enum class GameRoad { FirstWindow, AfterLauncher };

// Makes the game window on its start address.
using GameWindowFactory =
    std::function<std::unique_ptr<GameWindow>(LauncherApp& app, const std::string& startUrl, GameRoad road)>;
