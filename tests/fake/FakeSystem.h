#pragma once

#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/System.h"

namespace fake {

// Thrown by ExitProcess so that a test sees the process end.
struct ProcessExit {
    int code;
};

class FakeSystem : public platform::System {
public:
    bool StartNetworking() override { return networking; }
    std::string ModulePath() override { return modulePath; }
    std::string DesktopFolder() override { return desktopFolder; }
    std::uint32_t TickCount() override { return tickCount; }
    std::string ShortcutExtension() const override { return ".lnk"; }
    bool ResolveShortcut(const std::string& shortcutPath, std::string& target) override;
    bool CreateShortcut(const std::string& target, const std::string& shortcutPath,
                        const std::string& iconPath) override;
    void ShellOpen(const std::string& url) override { shellOpened.push_back(url); }
    bool StartProcess(const platform::ProcessSpec& spec) override;
    [[noreturn]] void ExitProcess(int code) override { throw ProcessExit{code}; }
    bool StartThread(std::function<void()> work) override;
    platform::ReplacementStyle Replacement() const override { return replacement; }
    bool VerifyUpdateSignature(const std::string& path, const platform::UpdateTrust& trust) override;

    // Runs the threads started so far, in order, on the calling thread.
    void RunThreads();

    bool networking = true;
    std::string modulePath = "C:\\Games\\Demo\\Launcher.exe";
    std::string desktopFolder = "C:\\Users\\player\\Desktop";
    std::uint32_t tickCount = 4093125;
    std::map<std::string, std::string> shortcuts;   // shortcut path -> target
    std::set<std::string> brokenShortcuts;
    std::vector<std::pair<std::string, std::string>> createdShortcuts;  // (target, path)
    int resolveCalls = 0;
    std::vector<std::string> shellOpened;
    std::vector<platform::ProcessSpec> processes;
    bool processesStart = true;
    std::vector<std::function<void()>> threads;
    platform::ReplacementStyle replacement{platform::ReplacementStyle::Script::Batch, "Launcher_update.bat",
                                           "Launcher_back_up.exe"};
    // The signature check: true for these paths (when the trust is not empty).
    std::set<std::string> signedFiles;
    std::vector<std::pair<std::string, platform::UpdateTrust>> verifications;
    std::function<void(const std::string&)> onVerify;  // runs inside the check
};

}  // namespace fake
