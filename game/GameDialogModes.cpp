// The game window's modes: maximised to the work area, restored, full screen,
// minimised, hidden to the tray; the boss key; closing and starting over.

#include <algorithm>
#include <cstddef>

#include "browser/WebBrowserEx.h"
#include "game/GameDialog.h"
#include "game/GmChatWnd.h"
#include "toolkit/Confirmation.h"
#include "toolkit/CxSkinButton.h"
#include "update/PendingUpdate.h"

using platform::Rect;
using platform::ShowCommand;

namespace {

// The tray icon's mouse messages that bring the window back (Windows' values).
constexpr unsigned kLeftButtonUp = 0x202;
constexpr unsigned kLeftDoubleClick = 0x203;
constexpr unsigned kRightButtonUp = 0x205;
// The tip of the tray icon is the first 64 bytes of "notityTitle": all of
// its field, so the whole text the skin could give.
constexpr std::ptrdiff_t kMaxTipBytes = 64;
static_assert(sizeof(GlobalSettings::notityTitle) >= kMaxTipBytes, "the tip is read inside the field");

}  // namespace

platform::Placement CGameDialog::CurrentPlacement() const {
    platform::Placement placement = m_window->GetPlacement();
    if (!m_window->IsMinimized()) placement.normal = m_window->GetRect();
    return placement;
}

void CGameDialog::MaximizeToWorkArea() {
    if (!m_window) return;
    // The rectangle the window had becomes the one a restore returns to.
    if (m_mode.normalPlacementValid && !m_mode.maximized) m_mode.normalPlacement = CurrentPlacement();
    m_mode.maximized = true;
    if (CxSkinButton* restore = FindButtonByType(ButtonType::Restore)) restore->GetWindow()->Show(ShowCommand::Show);
    if (CxSkinButton* maximize = FindButtonByType(ButtonType::Maximize)) maximize->GetWindow()->Show(ShowCommand::Hide);
    // Shown normally at the work area: not a system-maximised window.
    m_window->SetPlacement({m_platform.GetUi().WorkArea(), ShowCommand::ShowNormal});
}

void CGameDialog::RestoreNormalSize() {
    if (!m_window) return;
    m_mode.maximized = false;
    if (!m_mode.normalPlacementValid) {
        // The first restore centres a window of the minimum size on the work area.
        const Rect area = m_platform.GetUi().WorkArea();
        const GlobalSettings& globals = m_skin.GetGlobals();
        const int x = std::max(0, (area.Width() - globals.minGameWidth) / 2);
        const int y = std::max(0, (area.Height() - globals.minGameHeight) / 2);
        m_mode.normalPlacement.normal = Rect::FromSize(x, y, globals.minGameWidth, globals.minGameHeight);
        m_mode.normalPlacement.show = ShowCommand::ShowNormal;
        m_mode.normalPlacementValid = true;
    }
    if (CxSkinButton* restore = FindButtonByType(ButtonType::Restore)) restore->GetWindow()->Show(ShowCommand::Hide);
    if (CxSkinButton* maximize = FindButtonByType(ButtonType::Maximize)) maximize->GetWindow()->Show(ShowCommand::Show);
    m_window->SetRect(m_mode.normalPlacement.normal);
    m_window->Invalidate();
}

void CGameDialog::EnterFullScreen() {
    if (!m_window || m_mode.fullScreen) return;
    m_mode.fullScreenPlacement = CurrentPlacement();
    if (!m_mode.maximized) m_mode.normalPlacement = m_mode.fullScreenPlacement;
    // The window has no frame: its client area is all of it.
    const Rect window = m_window->GetRect();
    const Rect client = m_window->GetClientRect();
    const platform::Size screen = m_platform.GetUi().ScreenSize();
    m_mode.fullScreenRect = {window.left - client.left, window.top - client.top, window.right - client.right + screen.width,
                        window.bottom - client.bottom + screen.height};
    for (const auto& button : m_buttons) button->GetWindow()->Show(ShowCommand::Hide);
    // The check box belongs to its button: it does not stay over the game.
    if (m_startCheckBox) m_startCheckBox->Show(ShowCommand::Hide);
    if (m_logo) m_logo->Show(ShowCommand::Hide);
    m_mode.fullScreen = true;
    if (m_browser && m_browser->GetWindow()) m_browser->GetWindow()->SetRect(PageArea());
    m_window->Show(ShowCommand::Hide);
    m_window->SetPlacement({m_mode.fullScreenRect, ShowCommand::ShowNormal});
}

void CGameDialog::LeaveFullScreen() {
    if (!m_window || !m_mode.fullScreen) return;
    for (const auto& button : m_buttons) button->GetWindow()->Show(ShowCommand::Show);
    if (m_startCheckBox) m_startCheckBox->Show(ShowCommand::Show);
    // The GM chat button waits for the page to name the GM, the server-list
    // button for a server to switch to.
    if (m_toolbar.gmChatHidden) {
        if (CxSkinButton* gm = FindButtonByType(ButtonType::GmChat)) gm->GetWindow()->Show(ShowCommand::Hide);
    }
    if (!HasServersToSwitchTo()) {
        if (CxSkinButton* list = FindButtonByType(ButtonType::ServerList)) list->GetWindow()->Show(ShowCommand::Hide);
    }
    if (m_logo) m_logo->Show(ShowCommand::Show);
    m_mode.fullScreen = false;
    m_window->SetRect(m_mode.fullScreenPlacement.normal);
    m_window->Show(ShowCommand::Hide);
    m_window->SetPlacement(m_mode.fullScreenPlacement);
    if (m_mode.maximized) {
        MaximizeToWorkArea();
    } else {
        RestoreNormalSize();
    }
    LayoutChildren();
}

void CGameDialog::ToggleFullScreen() {
    if (m_mode.fullScreen) {
        LeaveFullScreen();
    } else {
        EnterFullScreen();
    }
}

void CGameDialog::Minimize() {
    if (m_window) m_window->Show(ShowCommand::Minimize);
}

void CGameDialog::HideToTray() {
    if (!m_window) return;
    const char* title = m_skin.GetGlobals().notityTitle;
    const std::string tip(title, std::find(title, title + kMaxTipBytes, '\0'));
    if (m_platform.GetUi().AddTrayIcon(m_window->Id(), kTrayIconId, m_platform.GetText().AnsiToUtf8(tip))) {
        m_trayIconShown = true;
    }
    // Without an icon and without the boss key nothing could show the window again.
    if (m_trayIconShown || m_hotKeyRegistered) m_window->Show(ShowCommand::Hide);
}

void CGameDialog::ShowFromTray() {
    if (!m_window) return;
    m_window->Show(ShowCommand::Show);
    m_platform.GetUi().RemoveTrayIcon(m_window->Id(), kTrayIconId);
    m_trayIconShown = false;
}

void CGameDialog::OnTrayNotify(int iconId, unsigned mouseMessage) {
    if (iconId != kTrayIconId) return;
    if (mouseMessage == kLeftButtonUp || mouseMessage == kLeftDoubleClick || mouseMessage == kRightButtonUp) {
        ShowFromTray();
    }
}

// The boss key: whatever slot 9 does while the window is visible (minimised
// counts), back from the tray otherwise.
void CGameDialog::OnHotKey(int) {
    if (!m_window) return;
    if (m_window->IsVisible()) {
        RunSlot(kBossKeySlot);
    } else {
        ShowFromTray();
    }
}

void CGameDialog::OnNonClientDoubleClick(int hitCode, platform::Point screen) {
    if (IsOverButton(screen)) return;
    if (!m_mode.maximized && !m_mode.fullScreen && hitCode == platform::HitTest::kCaption) {
        MaximizeToWorkArea();
        LayoutChildren();
    }
}

// ---- Closing ----

bool CGameDialog::AskOk(const std::string& textAnsi, const std::string& captionUtf8) {
    return AskConfirmation(m_platform, m_window ? m_window->Id() : 0, textAnsi, captionUtf8);
}

void CGameDialog::ConfirmClose() {
    const GlobalSettings& globals = m_skin.GetGlobals();
    if (!AskOk(globals.closeMsg, m_platform.GetText().AnsiToUtf8(globals.title))) return;
    CloseGame();
}

void CGameDialog::OnCancel() {
    if (!AskOk(m_skin.GetGlobals().closeMsg, ProgramCaption(m_platform))) return;
    CloseGame();
}

void CGameDialog::CloseGame() {
    if (m_relaunchOnClose) RelaunchSelf();
    EndDialogOk();
}

void CGameDialog::OnCloseRequested() { OnCancel(); }

// The GM chat window goes first; a player who then cancels plays on without it.
void CGameDialog::CloseFromButton() {
    m_gmChat.reset();
    ConfirmClose();
}

void CGameDialog::RelaunchSelf(const std::string& args) {
    // A verified update that waited for the game goes in now, and its script
    // starts the new build instead; the process ends there.
    if (m_pendingUpdate) m_pendingUpdate->SwapAsProgramEnds({true, args});
    platform::ProcessSpec spec;
    spec.program = m_platform.GetSystem().ModulePath();
    if (!args.empty()) spec.arguments.push_back(args);
    // Whether it started is not asked: the window ends either way.
    m_platform.GetSystem().StartProcess(spec);
}

void CGameDialog::EndDialogOk() {
    if (m_window) m_platform.GetUi().EndModal(*m_window);
}
