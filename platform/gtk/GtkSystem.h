#pragma once

#include <string>

#include "base/WorkerThreads.h"
#include "platform/System.h"

namespace platform::gtk {

// Process, shell and desktop services of a Linux desktop (XDG).
//
// Shortcuts are desktop entries: CreateShortcut writes a Type=Application
// entry whose Exec= is the quoted target (mode 0755) and whose StartupWMClass
// is the target's file name (the class GtkPlatform gives the windows);
// ResolveShortcut gives the first word of Exec=, unquoted by the desktop-entry
// rules. A shortcut's picture is <iconFolder>/<name>.png. Autostart is
// an entry <name>.desktop in the user's autostart folder.
class GtkSystem : public platform::System {
public:
    // autostartFolder: where SetAutostart writes; empty: the user's XDG one.
    // iconFolder: where shortcut pictures go; empty: shortcuts have none.
    explicit GtkSystem(std::string autostartFolder = std::string(), std::string iconFolder = std::string());

    bool StartNetworking() override;
    std::string ModulePath() override;
    std::string DesktopFolder() override;
    std::string StateFolder(const std::string& name) override;
    std::uint32_t TickCount() override;

    std::string ShortcutExtension() const override { return ".desktop"; }
    bool ResolveShortcut(const std::string& shortcutPath, std::string& target) override;
    bool CreateShortcut(const std::string& target, const std::string& shortcutPath, const std::string& iconPath,
                        const std::string& title) override;
    std::string ShortcutIconPath(const std::string& name) override;

    void ShellOpen(const std::string& url) override;
    // No shell: program and arguments go to exec as they are. The child runs in
    // its own session (it outlives this process), stdin from /dev/null; idle
    // priority is nice 19. A GUI program has no console to hide.
    bool StartProcess(const platform::ProcessSpec& spec) override;
    [[noreturn]] void ExitProcess(int code) override;
    bool StartThread(std::function<void()> work) override { return m_workers.Start(std::move(work)); }
    bool StopRequested() const override { return m_workers.StopRequested(); }
    // Asks the workers to end and joins them; the platform's first step on its way out.
    void StopWorkers() { m_workers.Stop(); }

    bool SetAutostart(const std::string& name, const std::string& commandLine) override;
    // An entry that is not there counts as removed.
    bool RemoveAutostart(const std::string& name) override;
    bool AutostartTarget(const std::string& name, std::string& target) override;
    // Disk and memory cache of the default web context, cleared before return
    // when called on the user-interface thread (queued to it otherwise).
    void ClearUrlCache() override;

    platform::ReplacementStyle Replacement() const override;
    // The detached signature "<path>.sig" against trust.publicKey (GtkSignature).
    std::string DetachedSignatureSuffix() const override { return ".sig"; }
    bool VerifyUpdateSignature(const std::string& path, const std::vector<std::uint8_t>& contents,
                               const platform::UpdateTrust& trust) override;

    // One argument of an Exec= line, quoted by the desktop-entry rules.
    static std::string QuoteExecArgument(const std::string& argument);
    // The first word of an Exec= value (as the key file gives it), unquoted.
    static bool FirstExecWord(const std::string& exec, std::string& word);

private:
    std::string m_autostartFolder;
    std::string m_iconFolder;
    WorkerThreads m_workers;
};

}  // namespace platform::gtk
