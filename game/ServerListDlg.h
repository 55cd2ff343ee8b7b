#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "game/ServerListParser.h"
#include "game/ServiceRequest.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "toolkit/CxSkinButton.h"

class CGameDialog;

// The server switch panel: a strip in the game window's top band that shows the
// current server, lists the others (filled when the platform's server-list
// service answers; empty until then and when it fails), reloads the game on the
// chosen one ("换 服") and logs out ("[注销]"). The game window makes it hidden
// at its set-up, and shows its button once the list has a server.
//
// It is laid out in the dialog units of its template (219 x 44), turned into
// pixels with the base of 8 pt "MS Shell Dlg" at 96 dpi: 6 x 13 pixels per
// 4 x 8 units, rounded as the system's MulDiv rounds.
class CSERVERLISTDLG : public platform::WindowEvents {
public:
    static constexpr int kTemplateId = 235;  // also the panel's control id
    static constexpr int kCurrentCaptionId = 1032;
    static constexpr int kChooseCaptionId = 1034;
    static constexpr int kServerListId = 1035;
    static constexpr int kSwitchButtonId = 1036;
    static constexpr int kLogOutId = 1037;
    static constexpr int kCurrentServerId = 1038;
    static constexpr std::size_t kMaxServers = kMaxServerEntries;
    // The [gamePic%d] list position of the switch button's picture (the 18th).
    static constexpr std::size_t kSwitchPicture = 17;
    static constexpr platform::Color kFrameColor = 0x0021252A;
    static constexpr int kFrameWidth = 2;  // a 4-pixel pen centred on the edges

    explicit CSERVERLISTDLG(platform::Platform& platform);
    ~CSERVERLISTDLG() override;
    CSERVERLISTDLG(const CSERVERLISTDLG&) = delete;
    CSERVERLISTDLG& operator=(const CSERVERLISTDLG&) = delete;

    // Makes the hidden panel at (0, 0) of parent (the game window places and
    // shows it), its controls and the restart arguments, and asks for the
    // server list. False
    // only when the panel window cannot be made; a missing style picture leaves
    // the button unskinned.
    bool Create(CGameDialog& owner, platform::Window* parent);
    platform::CustomView* GetWindow() const { return m_view.get(); }

    // The panel's size in pixels.
    platform::Size PanelSize() const;
    // A rectangle of the template in dialog units, in pixels.
    platform::Rect DialogUnitsToPixels(int x, int y, int width, int height) const;

    // Reloads the game on the selected server; ignored without a selection or
    // while the refresh button is missing or disabled (a switch still loading).
    void SwitchServer();
    // Ends the game window and starts the program again with m_restartArguments;
    // nothing while they are empty.
    void LogOut();

    void OnPaint(platform::Canvas& canvas) override;
    void OnCommand(int controlId) override;
    platform::KeyRoute OnPreTranslateKey(const platform::KeyEvent& key) override;
    void OnPostedMessage(unsigned message, std::uintptr_t wParam) override;

private:
    // Declared before the controls: they are destroyed before the panel.
    platform::Platform& m_platform;
    platform::Size m_baseUnits;
    CGameDialog* m_owner = nullptr;
    std::unique_ptr<platform::CustomView> m_view;

public:
    CxSkinButton m_switchButton;
    // The launcher's login page address, so that a log-out restarts at the
    // launcher; empty when the skin has no login page.
    char m_restartArguments[255] = {};
    // In the drop-down's order: the selection index is the entry's index.
    std::vector<ServerEntry> m_servers;

private:
    std::unique_ptr<platform::Window> MakeLabel(int controlId, const platform::Rect& rect, const char* utf8Text,
                                                const platform::TextStyle& style);
    bool CreateControls();
    bool SkinSwitchButton();
    void RequestServerList();
    void FillServerList(const ServiceAnswer& answer);
    void SetRestartArguments();
    std::string CurrentServerName() const;
    void ShowCurrentServer();
    void ApplyServerTitle(const char* serverName);

    std::unique_ptr<platform::Window> m_currentCaption;
    std::unique_ptr<platform::Window> m_chooseCaption;
    std::unique_ptr<platform::ComboBox> m_serverList;
    std::unique_ptr<platform::Window> m_logOutLabel;
    std::unique_ptr<platform::Window> m_currentServer;
    ServiceRequest m_listRequest{m_platform};
};
