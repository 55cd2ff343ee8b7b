#pragma once

#include "app/GameWindow.h"

class CGameDialog;

namespace platform {
class Platform;
}

// Makes the application's game window: a CGameDialog on the start address,
// sharing the skin and the pending update the application owns.
GameWindowFactory MakeGameWindowFactory(platform::Platform& platform);

// The game dialog behind a window the factory made; null for none.
CGameDialog* GameDialogOf(GameWindow* window);
