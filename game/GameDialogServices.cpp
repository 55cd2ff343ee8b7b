// Two small services of the game window: the cache cleaner and start with the
// system.

#include "game/GameDialog.h"

#include "skin/GameIdentity.h"

void CGameDialog::AskClearUrlCache() {
    const GlobalSettings& globals = m_skin.GetGlobals();
    if (AskOk(globals.clearFlashMsg, m_platform.GetText().AnsiToUtf8(globals.clearFlashTitle))) m_platform.GetSystem().ClearUrlCache();
}

// The stored choice ("1": on) decides at every start whether the system starts
// the program; the first start stores "1". The entry is this game's own: one
// that starts another program is neither overwritten nor removed.
void CGameDialog::ApplyStartWithSystem() {
    platform::Registry& registry = m_platform.GetRegistry();
    if (registry.OpenKey(kSettingsKey)) {
        std::string value;
        if (!registry.ReadValue(kSettingsKey, kSettingsKey, 100, value)) return;
        const bool on = value == "1";
        SetStartWithSystem(on);
        if (m_startCheckBox) m_startCheckBox->SetChecked(on);
        return;
    }
    if (registry.CreateKey(kSettingsKey) && registry.OpenKey(kSettingsKey)) {
        registry.WriteValue(kSettingsKey, kSettingsKey, "1");
        if (m_startCheckBox) m_startCheckBox->SetChecked(true);
    }
    SetStartWithSystem(true);
}

void CGameDialog::SetStartWithSystem(bool on) {
    platform::System& system = m_platform.GetSystem();
    const std::string program = system.ModulePath();
    const std::string title = TitleAsFileName(m_platform.GetText(), m_skin.GetGlobals().title);
    const std::vector<std::string> names = IdentityNames(kAutostartName, title, program);
    if (on) {
        const std::string name = ChooseAutostartName(system, names, program);
        if (!name.empty()) system.SetAutostart(name, "\"" + program + "\"");
        return;
    }
    const std::string own = FindOwnAutostart(system, names, program);
    if (!own.empty()) system.RemoveAutostart(own);
}

// The choice takes effect at the next start of the game window.
void CGameDialog::RecordStartWithSystem() {
    if (!m_startCheckBox) return;
    platform::Registry& registry = m_platform.GetRegistry();
    if (registry.OpenKey(kSettingsKey)) {
        registry.WriteValue(kSettingsKey, kSettingsKey, m_startCheckBox->IsChecked() ? "1" : "0");
    }
}
