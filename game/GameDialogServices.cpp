// Two small services of the game window: the cache cleaner and start with the
// system.

#include "game/GameDialog.h"

void CGameDialog::AskClearUrlCache() {
    const GlobalSettings& globals = m_skin.GetGlobals();
    if (AskOk(globals.clearFlashMsg, m_platform.GetText().AnsiToUtf8(globals.clearFlashTitle))) m_platform.GetSystem().ClearUrlCache();
}

// The stored choice ("1": on) decides at every start whether the system starts
// the program; the first start stores "1".
void CGameDialog::ApplyStartWithSystem() {
    platform::Registry& registry = m_platform.GetRegistry();
    platform::System& system = m_platform.GetSystem();
    const std::string command = "\"" + system.ModulePath() + "\"";
    if (registry.OpenKey(kSettingsKey)) {
        std::string value;
        if (!registry.ReadValue(kSettingsKey, kSettingsKey, 100, value)) return;
        const bool on = value == "1";
        if (on) {
            system.SetAutostart(kAutostartName, command);
        } else {
            system.RemoveAutostart(kAutostartName);
        }
        if (m_startCheckBox) m_startCheckBox->SetChecked(on);
        return;
    }
    if (registry.CreateKey(kSettingsKey) && registry.OpenKey(kSettingsKey)) {
        registry.WriteValue(kSettingsKey, kSettingsKey, "1");
        if (m_startCheckBox) m_startCheckBox->SetChecked(true);
    }
    system.SetAutostart(kAutostartName, command);
}

// The choice takes effect at the next start of the game window.
void CGameDialog::RecordStartWithSystem() {
    if (!m_startCheckBox) return;
    platform::Registry& registry = m_platform.GetRegistry();
    if (registry.OpenKey(kSettingsKey)) {
        registry.WriteValue(kSettingsKey, kSettingsKey, m_startCheckBox->IsChecked() ? "1" : "0");
    }
}
