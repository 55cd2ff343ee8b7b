#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GameWindow.h"
#include "browser/WebBrowserEvents.h"
#include "browser/WebPage.h"
#include "platform/Platform.h"
#include "skin/Picture.h"
#include "skin/SkinConfig.h"

class CGameDialog;
class CGmChatWnd;
class CSERVERLISTDLG;
class CWebBrowserEx;
class CxSkinButton;
class GameDialogCallback;

// Finds the game window while one exists (null otherwise); the script objects
// act through it.
using GameDialogLocator = std::function<CGameDialog*()>;

// The window the game is played in: a borderless, skinned frame with the title,
// user name and logo in its top band, a toolbar, and the game page.
class CGameDialog : public GameWindow, public platform::WindowEvents, public CWebBrowserEvents {
public:
    static constexpr int kBrowserId = 170;
    static constexpr int kFirstButtonId = 180;  // + button type
    static constexpr int kStartCheckBoxId = 197;
    static constexpr int kLogoId = 300;
    // The GM chat window's page size and border.
    static constexpr int kGmChatWidth = 434;
    static constexpr int kGmChatHeight = 383;
    static constexpr int kGmChatBorder = 4;

    CGameDialog(platform::Platform& platform, SkinConfig& skin, GameDialogLocator locator);
    ~CGameDialog() override;
    CGameDialog(const CGameDialog&) = delete;
    CGameDialog& operator=(const CGameDialog&) = delete;

    // At most 255 bytes are kept.
    void SetStartUrl(const std::string& url);
    // Creates the window, runs its set-up and its modal loop until it ends.
    void RunModal() override;

    // Operations the script objects, the panels and the GM chat window call.
    void LayoutChildren();
    void DrawTitle();
    CxSkinButton* FindButtonByType(int type) const;
    void StartGmFlash();
    void ShowGmChat();
    void HideGmChat();
    void RelaunchSelf(const std::string& args = std::string());
    // Ends the modal loop without asking (the dialog's own OK path).
    void EndDialogOk();
    void ConfirmClose();
    // The record a toolbar button was made from.
    GameButtonEntry* RecordOf(const CxSkinButton& button);

    platform::Platform& GetPlatform() { return m_platform; }
    SkinConfig& GetSkinConfig() { return m_skin; }
    platform::TopWindow* GetWindow() const { return m_window.get(); }

    // State other parts of the game window read and change.
    char m_startUrl[256] = {};
    std::unique_ptr<CWebBrowserEx> m_browser;
    CWebPage m_page;
    std::unique_ptr<GameDialogCallback> m_callback;
    std::unique_ptr<CGmChatWnd> m_gmChat;
    bool m_gmChatHidden = true;
    std::unique_ptr<CSERVERLISTDLG> m_serverPanel;
    char m_titleText[256] = {};
    char m_userName[256] = {};
    char m_serverNumber[256] = {};
    bool m_normalPlacementValid = false;
    bool m_fullScreen = false;
    bool m_maximized = false;

protected:
    platform::Platform& m_platform;
    SkinConfig& m_skin;
    GameDialogLocator m_locator;
    std::unique_ptr<platform::TopWindow> m_window;
};
