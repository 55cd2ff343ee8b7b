#include "launcher/LauncherTranslucentDlg.h"

#include "base/FixedText.h"
#include "launcher/LauncherHost.h"
#include "launcher/LauncherStandardDlg.h"
#include "platform/Platform.h"
#include "skin/SkinConfig.h"

CLauncherTranslucentDlg::CLauncherTranslucentDlg(LauncherHost& app, Picture background,
                                                 const std::string& firstAddress)
    : CTranslucentDialog(app.GetPlatform().GetUi(), std::move(background)), m_app(app) {
    CopyFixedText(m_startAddress, firstAddress.c_str());
}

std::unique_ptr<CStandardDialog> CLauncherTranslucentDlg::CreateStandardDialog() {
    auto dialog = std::make_unique<CLauncherStandardDlg>(m_app);
    dialog->SetStartAddress(m_startAddress);
    dialog->SetTranslucentDialog(this);
    m_launcherStandardDlg = dialog.get();
    return dialog;
}

// Keys for the page never get here: the companion's dialog processing takes
// them. What is left was pressed on this window itself: Enter and Escape go on,
// function keys and keys pressed with Ctrl or Shift are dropped.
platform::KeyRoute CLauncherTranslucentDlg::OnPreTranslateKey(const platform::KeyEvent& key) {
    if (key.key == platform::Key::kReturn || key.key == platform::Key::kEscape) return platform::KeyRoute::PassOn;
    if (key.key >= platform::Key::kF1 && key.key <= platform::Key::kF12) return platform::KeyRoute::Discard;
    if (key.ctrl || key.shift) return platform::KeyRoute::Discard;
    return platform::KeyRoute::Deliver;
}
