#pragma once

// What the game window's toolbar holds beyond its buttons.
struct ToolbarState {
    // The configured x of the server-list button and its top at creation.
    int serverListX = 0;
    int serverListY = 0;
    // The GM chat button waits for the page to name the GM.
    bool gmChatHidden = true;
    // The GM button's flash: the timer (0: none) and whether the lit look is next.
    int gmFlashTimer = 0;
    bool gmFlashLit = false;
    // Where the GM button stands once the page named the GM (its x as the
    // skin counts it, and its width): it keeps its right edge as it grows.
    bool gmNamed = false;
    int gmX = 0;
    int gmWidth = 0;
};
