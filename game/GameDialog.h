#pragma once

#include "skin/GameIdentity.h"
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Picture.h"
#include "browser/WebBrowserEvents.h"
#include "browser/WebPage.h"
#include "game/ServiceRequest.h"
#include "game/ToolbarState.h"
#include "game/WindowModeState.h"
#include "platform/Platform.h"
#include "skin/SkinConfig.h"

class CGameDialog;
class CGmChatWnd;
namespace gamefixture {
class GameWindowFixture;
}
class CSERVERLISTDLG;
class CWebBrowserEx;
class CxSkinButton;
class GameDialogCallback;
class PendingUpdate;

// The window the game is played in: a borderless, skinned frame with the title,
// user name and logo in its top band, a toolbar, and the game page.
class CGameDialog : public platform::WindowEvents, public CWebBrowserEvents {
public:
    static constexpr int kBrowserId = 170;
    static constexpr int kFirstButtonId = 180;  // + button type
    static constexpr int kStartCheckBoxId = 197;
    static constexpr int kLogoId = 300;
    // The GM chat window's page size and border.
    static constexpr int kGmChatWidth = 434;
    static constexpr int kGmChatHeight = 383;
    static constexpr int kGmChatBorder = 4;

    // Commands of the window's menu ids (1525 + menu type). The window builds no
    // menu: keys reach these commands through the [menu] records, and the ids
    // stay for whoever sends the window a command (the tests, a future menu).
    static constexpr int kCloseCommand = 1526;
    static constexpr int kClearCacheCommand = 1527;
    static constexpr int kFullScreenCommand = 1528;
    static constexpr int kHideCommand = 1530;
    // The tray icon and the boss key.
    static constexpr int kTrayIconId = 128;
    static constexpr int kHotKeyId = 0;
    // The title band is wiped with this colour before the title is drawn.
    static constexpr platform::Color kTitleBackground = 0x000B0752;
    // The host suffix that marks the game's own pages, unless the skin names
    // another ("gameDomain"); see GameDomain::Contains.
    static constexpr const char* kDefaultGameDomain = ".velmoraquillon.com";
    // Pages of the local test network are attached as well (anywhere in the address).
    static constexpr const char* kLocalNetwork = "192.168.1";
    // Start with the system: the program's own key (the value has the same name)
    // and the entry the system starts at log-on.
    static constexpr const char* kSettingsKey = "Software\\velmoraquillon";
    static constexpr const char* kAutostartName = kAutostartBaseName;

    CGameDialog(platform::Platform& platform, SkinConfig& skin);
    ~CGameDialog() override;
    CGameDialog(const CGameDialog&) = delete;
    CGameDialog& operator=(const CGameDialog&) = delete;

    // At most 255 bytes are kept.
    void SetStartUrl(const std::string& url);
    // Creates the window, runs its set-up and its modal loop until it ends.
    void RunModal();

    // Operations the script objects, the panels and the GM chat window call.
    void LayoutChildren();
    void DrawTitle();
    CxSkinButton* FindButtonByType(ButtonType type) const;
    void StartGmFlash();
    void ShowGmChat();
    void HideGmChat();
    // Starts the program again: through the swap script when an update waits.
    void RelaunchSelf(const std::string& args = std::string());
    // Whether closing the game starts the program again (true, the default: the
    // game came through the launcher, which the fresh instance shows) or just
    // ends it (the game window was the program's first window, and a fresh
    // instance would only open the game again).
    void SetRelaunchOnClose(bool relaunch) { m_relaunchOnClose = relaunch; }
    // A confirmed close, or the page's relaunch: ends the window, starting the
    // program again where closing does.
    void CloseGame();
    void SetPendingUpdate(std::shared_ptr<PendingUpdate> pending) { m_pendingUpdate = std::move(pending); }
    // Ends the modal loop without asking (the dialog's own OK path).
    void EndDialogOk();
    void ConfirmClose();
    // The record a toolbar button was made from.
    const GameButtonEntry* RecordOf(const CxSkinButton& button) const;

    // The skin's settings as this game session signs its service requests with
    // them: the server key is the one the start address names, where it names one.
    GlobalSettings ServiceSettings() const;

    platform::Platform& GetPlatform() { return m_platform; }
    SkinConfig& GetSkinConfig() { return m_skin; }
    platform::TopWindow* GetWindow() const { return m_window.get(); }

    // Window modes.
    void MaximizeToWorkArea();
    void RestoreNormalSize();
    void EnterFullScreen();
    void LeaveFullScreen();
    void ToggleFullScreen();
    void Minimize();
    void HideToTray();
    // The close question with the program's file name as caption (the system's
    // close and the dialog's cancel path).
    void OnCancel();

    // Toolbar actions (the toolbar's command table runs these).
    void CloseFromButton();
    void MaximizeAndLayOut();
    void RestoreAndLayOut();
    void ToggleServerList();
    // The server list has a server to switch to: its button shows (once full
    // screen ends, when it is on).
    void ShowServerListButton();
    void ReloadGame();
    void GmFlashTick();
    // Asks, then empties the web engine's cache.
    void AskClearUrlCache();
    // What the script object asks of the window.
    // The page called "getGsName": the GM chat button may show from now on.
    void AllowGmButton() { m_toolbar.gmChatHidden = false; }
    // The chat page reported a new message ("getNewMsg").
    void GmMessageArrived();
    // The page asks for a new layout ("Ri360Ziva"); nothing before the window is placed.
    void LayOutAgain();
    // The top band shows the skin's title, a hyphen and text (OEM code page).
    void SetTitleSuffix(const std::string& text);
    // Whether an address has the GM chat page's origin.
    bool IsGmChatOrigin(const std::string& url) const;

    // What the server panel asks of the window.
    const char* StartUrl() const { return m_startUrl; }
    const char* ServerNumber() const { return m_serverNumber; }
    // Loads the game of another server; its page shows once it has loaded.
    void SwitchServer(const std::string& address);
    // The top band's text, shown at the next paint.
    void SetTitleText(const std::string& text);

    // A right button at a screen point, reported to the page in page coordinates.
    void ForwardMouseToPage(int code, int x, int y, int shift);
    // The page named the GM: the GM chat window shows the name and the GM chat
    // button grows or shrinks to it, keeping its right edge.
    void ShowGmName(const std::u16string& name);

    // The frame picture N (1 to 8) and its size; an index outside the skin's
    // pictures gives an empty one.
    const Picture& EdgePicture(int n) const { return m_edgeBitmaps[Slot(n)]; }
    int EdgeWidth(int n) const { return m_edgeWidths[Slot(n)]; }
    int EdgeHeight(int n) const { return m_edgeHeights[Slot(n)]; }
    platform::Size MinTrackSize() const { return {m_minTrackWidth, m_minTrackHeight}; }
    const platform::Placement& NormalPlacement() const { return m_mode.normalPlacement; }
    bool IsLayoutReady() const { return m_layoutReady; }
    bool HasShortcut(int slot) const;
    const std::vector<std::unique_ptr<CxSkinButton>>& Buttons() const { return m_buttons; }
    const std::string& GetGameDomain() const { return m_gameDomain; }
    // What the top band shows: the title, or what the page made of it.
    const char* GetTitleText() const { return m_titleText; }
    const char* UserName() const { return m_userName; }
    CWebBrowserEx* GetBrowser() const { return m_browser.get(); }
    CWebPage& Page() { return m_page; }
    GameDialogCallback* Callback() const { return m_callback.get(); }
    CGmChatWnd* GmChat() const { return m_gmChat.get(); }
    CSERVERLISTDLG* ServerPanel() const { return m_serverPanel.get(); }
    bool IsGmChatHidden() const { return m_toolbar.gmChatHidden; }
    bool IsFullScreen() const { return m_mode.fullScreen; }
    bool IsMaximized() const { return m_mode.maximized; }
    bool HasNormalPlacement() const { return m_mode.normalPlacementValid; }
    int ServerListX() const { return m_toolbar.serverListX; }
    int ServerListY() const { return m_toolbar.serverListY; }
    int GmFlashTimer() const { return m_toolbar.gmFlashTimer; }
    bool IsGmFlashLit() const { return m_toolbar.gmFlashLit; }

    // platform::WindowEvents
    void OnPaint(platform::Canvas& canvas) override;
    platform::KeyRoute OnPreTranslateKey(const platform::KeyEvent& key) override;
    void OnResized(platform::Size size) override;
    void OnCloseRequested() override;
    void OnCommand(int controlId) override;
    int OnHitTest(platform::Point screen) override;
    platform::Cursor OnQueryCursor(int hitCode) override;
    void OnSizing(platform::Rect& rect) override;
    void OnActivate(platform::Activation activation) override;
    void OnNonClientDoubleClick(int hitCode, platform::Point screen) override;
    bool OnPreTranslateMouse(const platform::MouseEvent& event) override;
    void OnHotKey(int id) override;
    void OnTrayNotify(int iconId, unsigned mouseMessage) override;
    void OnPostedMessage(unsigned message, std::uintptr_t wParam) override;

    // CWebBrowserEvents
    void OnDocumentComplete(int controlId, platform::DocumentId document, const std::string& url,
                            bool topLevel) override;
    void OnNavigateError(int controlId, platform::DocumentId document, const std::string& url,
                         const platform::NavigateFailure& failure) override;

protected:
    // The set-up sequence; false when it stopped early (the window then stays as
    // far as it was built, without laying out on size changes).
    bool OnInitDialog();

    platform::Platform& m_platform;
    SkinConfig& m_skin;
    std::unique_ptr<platform::TopWindow> m_window;
    // Null when no update check runs (the skin opens the game directly).
    std::shared_ptr<PendingUpdate> m_pendingUpdate;

private:
    using Action = std::function<void()>;
    static constexpr int kShortcutSlots = 13;
    // The slot only the boss key reaches; its function key does nothing.
    static constexpr int kBossKeySlot = 9;

    static std::size_t Slot(int n) { return n >= 1 && n <= 8 ? static_cast<std::size_t>(n - 1) : 0; }

    // Set-up steps.
    void TakeServerFromStartUrl();
    void LookUpUserName();
    void ShowUserName(const ServiceAnswer& answer);
    void CutFramePictures();
    bool CreateBrowser();
    bool CreateButtons();
    bool CreateButton(const GameButtonEntry& entry, int recordIndex);
    bool CreateLogo();
    void CreateGmChat();
    void CreateServerPanel();
    // Whether the server list has answered with a server: its button may show.
    bool HasServersToSwitchTo() const;
    void ApplyStartWithSystem();
    void SetStartWithSystem(bool on);
    void BindShortcuts();
    Action MenuAction(MenuType type);

    // The three state images of a toolbar picture, cut from the style picture.
    std::array<std::unique_ptr<Picture>, 3> CutStateImages(int pictureIndex) const;
    void SkinGmButton(bool lit);
    void StopGmFlash();


    void RecordStartWithSystem();
    bool AskOk(const std::string& textAnsi, const std::string& captionUtf8);
    void ShowFromTray();
    void RunSlot(int slot);

    // The window's rectangle, or where it goes when shown normally while it is
    // minimised.
    platform::Placement CurrentPlacement() const;
    // Whether a screen point lies on a visible toolbar button.
    bool IsOverButton(platform::Point screen) const;
    int GmIconPartWidth(const GameButtonEntry& entry, int charWidth) const;
    // Where the page goes in the current mode, in the window's client area.
    platform::Rect PageArea() const;
    // One of this window's own windows by id (null: another window's).
    platform::Window* OwnWindow(platform::WindowId id) const;
    void PaintFrame(platform::Canvas& canvas, int width, int height);
    void PaintTitle(platform::Canvas& canvas);
    void DestroyWindows();

    // A test puts a chat window of its own in place of the set-up's.
    friend class gamefixture::GameWindowFixture;

    char m_startUrl[256] = {};
    std::unique_ptr<CWebBrowserEx> m_browser;
    CWebPage m_page;
    std::unique_ptr<GameDialogCallback> m_callback;
    std::unique_ptr<CGmChatWnd> m_gmChat;
    std::unique_ptr<CSERVERLISTDLG> m_serverPanel;
    char m_titleText[256] = {};
    char m_userName[256] = {};
    char m_serverNumber[256] = {};
    WindowModeState m_mode;
    ToolbarState m_toolbar;
    std::string m_gameDomain;
    // The session's server key ("s" and the number of the start address), or empty
    // for the skin's own.
    std::string m_serverKey;
    Picture m_style;
    std::array<Picture, 8> m_edgeBitmaps;
    std::array<int, 8> m_edgeWidths{};
    std::array<int, 8> m_edgeHeights{};
    std::unique_ptr<platform::Window> m_logo;
    std::vector<std::unique_ptr<CxSkinButton>> m_buttons;
    std::unique_ptr<platform::CheckBox> m_startCheckBox;
    std::array<Action, kShortcutSlots> m_shortcutHandlers;
    platform::Rect m_titleRect;
    platform::Color m_titleColor = 0;
    platform::Rect m_workArea;
    platform::Rect m_browserRect;
    int m_minTrackWidth = 0;
    int m_minTrackHeight = 0;
    bool m_layoutReady = false;
    // Where the keyboard goes back to when the window is activated again.
    platform::Window* m_savedFocus = nullptr;
    bool m_trayIconShown = false;
    bool m_relaunchOnClose = true;
    bool m_hotKeyRegistered = false;
    ServiceRequest m_userNameRequest{m_platform};
};
