#pragma once

#include <functional>

#include "base/WorkerThreads.h"
#include "platform/System.h"

namespace platform::win32 {

// Processes, the shell, the Run key, the URL cache and Authenticode checks.
class Win32System : public platform::System {
public:
    Win32System() = default;
    ~Win32System() override;
    Win32System(const Win32System&) = delete;
    Win32System& operator=(const Win32System&) = delete;

    bool StartNetworking() override;
    std::string ModulePath() override;
    std::string DesktopFolder() override;
    std::string StateFolder(const std::string& name) override;
    std::uint32_t TickCount() override;
    std::string ShortcutExtension() const override { return ".lnk"; }
    bool ResolveShortcut(const std::string& shortcutPath, std::string& target) override;
    // The title is the link's description; the desktop shows the file's name.
    bool CreateShortcut(const std::string& target, const std::string& shortcutPath, const std::string& iconPath,
                        const std::string& title) override;
    // A link shows its target's own icon.
    std::string ShortcutIconPath(const std::string&) override { return {}; }
    void ShellOpen(const std::string& url) override;
    bool StartProcess(const ProcessSpec& spec) override;
    [[noreturn]] void ExitProcess(int code) override;
    bool StartThread(std::function<void()> work) override { return m_workers.Start(std::move(work)); }
    bool StopRequested() const override { return m_workers.StopRequested(); }
    // Asks the workers to end and joins them; the platform's first step on its way out.
    void StopWorkers() { m_workers.Stop(); }
    bool SetAutostart(const std::string& name, const std::string& commandLine) override;
    bool RemoveAutostart(const std::string& name) override;
    // The Run value's program: its first word, unquoted when quoted.
    bool AutostartTarget(const std::string& name, std::string& target) override;
    // WinINet's cache, and the web pages' own where an engine keeps one (cleaner).
    void ClearUrlCache() override;
    void SetPageCacheCleaner(std::function<void()> cleaner) { m_pageCacheCleaner = std::move(cleaner); }
    ReplacementStyle Replacement() const override;
    // Authenticode signatures live inside the executable.
    std::string DetachedSignatureSuffix() const override { return ""; }
    bool VerifyUpdateSignature(const std::string& path, const std::vector<std::uint8_t>& contents,
                               const UpdateTrust& trust) override;

    // The command line CreateProcess gets: the program quoted, then each
    // argument after two blanks, quoted only when it has to be.
    static std::string BuildCommandLine(const ProcessSpec& spec);

private:
    std::function<void()> m_pageCacheCleaner;
    bool m_socketsStarted = false;
    WorkerThreads m_workers;
};

}  // namespace platform::win32
