#pragma once

// The records the skin's configuration is read into. Text fields have fixed
// capacities (terminator included) and are filled with CopyFixedText.

// The "type" codes of the records. A record keeps the skin's number as it is
// (any other value is allowed and does nothing); code compares through these.

// [linkN]: what the launcher makes of a link.
enum class LinkType : int { Link = 1, Minimize = 2, Close = 3, BrowserArea = 4 };

// [gamebuttonN]: what a toolbar button does; its control id is 180 + type.
enum class ButtonType : int {
    Link = 1,
    Close = 5,
    Maximize = 6,
    Minimize = 7,
    Hide = 8,
    Restore = 10,
    FullScreen = 11,
    Feedback = 12,
    ServerList = 13,
    GmChat = 14,
    Refresh = 15,
    ClearCache = 16,
    StartWithSystem = 18,
};

// [global] webEngine: the page engine of the Windows client.
enum class WebEngineName : int { Ie = 0, Edge = 1 };

// [menuN]: what a key binding does.
enum class MenuType : int { Close = 1, ClearCache = 2, FullScreen = 3 };

struct GlobalSettings {
    int top = 0, left = 0, right = 0, bottom = 0;
    int topLeftImage = 0, topRightImage = 0, bottomLeftImage = 0, bottomRight = 0;
    int topImage = 0, leftImage = 0;
    int logx = 0, logy = 0;
    int titlex = 0, titley = 0, titleWidth = 0, titleHeight = 0;
    int htmlHeadHeight = 0;
    char title[128] = {};
    char firstUrl[128] = {};
    char notityTitle[64] = {};
    char notifyCloseTitle[64] = {};
    char clearFlashTitle[64] = {};
    char clearFlashMsg[128] = {};
    char versionUrl[128] = {};
    char exeUrl[128] = {};
    int port = 0;
    char server[64] = {};
    char version[64] = {};
    char closeMsg[64] = {};
    int titleColor = 0, loginCenterColor = 0, minGameWidth = 0, minGameHeight = 0;
    char urlplatform[255] = {};
    char platform[255] = {};
    char gkey[255] = {};
    char skey[255] = {};
    char sign[255] = {};
    // Host suffix that marks the game's own pages; empty means the built-in one.
    char gameDomain[128] = {};
    // Who may sign an update. Windows: the subject common name of the signing
    // certificate. Elsewhere: the public key of the detached "<file>.sig", as its
    // base64 body on one line, or as the whole PEM text with its line breaks
    // written as a literal "\n". Both empty: updates are never installed.
    char updatePublisher[256] = {};
    char updatePublicKey[1024] = {};
    // Windows, optional: the SHA-1 thumbprint of the signing certificate (hex;
    // blanks and colons allowed). When set, the signer must be that certificate.
    char updateCertThumbprint[128] = {};
    // 0: web pages are drawn without the engine's accelerated compositing
    // (less memory and a faster start; no WebGL, 3D transforms drawn flat).
    // Anything else: the engine decides. Absent (webCompositingSet false): the
    // engine decides where the machine has hardware GL, elsewhere as 0.
    int webCompositing = 1;
    bool webCompositingSet = false;
    // 1: web pages are offered WebGL; 0: never (engines take their canvas path).
    // Absent (webGLSet false): offered where the machine has hardware GL only,
    // since WebGL in software GL draws slower than a canvas.
    int webGL = 1;
    bool webGLSet = false;
    // Windows: "edge" (any letter case) asks for WebView2 where a runtime is
    // installed; anything else, absent included, keeps the IE control.
    WebEngineName webEngine = WebEngineName::Ie;
    // 1: window.external obeys any page; anything else: only the game domain's
    // documents and the GM chat page.
    int externalAnyOrigin = 0;
};

struct LinkEntry {
    char url[256] = {};
    int x = 0, y = 0, width = 0, height = 0, type = 0;
    bool Is(LinkType kind) const { return type == static_cast<int>(kind); }
};

struct MenuEntry {
    char title[32] = {};
    int type = 0;
    int shortCut = 0;
    bool Is(MenuType kind) const { return type == static_cast<int>(kind); }
};

struct GamePicEntry {
    int x = 0, y = 0, width = 0, height = 0, interval = 0, count = 0;
};

struct GameButtonEntry {
    int x = 0, y = 0, type = 0, image = 0, color = 0, shortCut = 0;
    char title[32] = {};
    char url[256] = {};
    char tips[32] = {};
    int width = 0, height = 0;
    bool Is(ButtonType kind) const { return type == static_cast<int>(kind); }
};
