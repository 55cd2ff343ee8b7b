#pragma once

#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/System.h"

namespace fake {

// The settings store in memory; keys may be made unopenable or uncreatable.
class FakeRegistry : public platform::Registry {
public:
    bool OpenKey(const std::string& key) override { return keys.count(key) && !unopenable.count(key); }
    bool CreateKey(const std::string& key) override;
    bool ReadValue(const std::string& key, const std::string& name, std::size_t maxBytes,
                   std::string& value) override;
    bool WriteValue(const std::string& key, const std::string& name, const std::string& value) override;

    std::map<std::string, std::map<std::string, std::string>> keys;
    std::set<std::string> unopenable;
    bool keysCreatable = true;
};

// Thrown by ExitProcess so that a test sees the process end.
struct ProcessExit {
    int code;
};

class FakeSystem : public platform::System {
public:
    bool StartNetworking() override { return networking; }
    std::string ModulePath() override { return modulePath; }
    std::string DesktopFolder() override { return desktopFolder; }
    std::string StateFolder(const std::string& name) override {
        if (stateFolder.empty()) return {};
        std::error_code error;
        std::filesystem::create_directories(stateFolder + "/" + name, error);
        return error ? std::string() : stateFolder + "/" + name;
    }
    std::uint32_t TickCount() override { return tickCount; }
    std::string ShortcutExtension() const override { return ".lnk"; }
    bool ResolveShortcut(const std::string& shortcutPath, std::string& target) override;
    bool CreateShortcut(const std::string& target, const std::string& shortcutPath, const std::string& iconPath,
                        const std::string& title) override;
    std::string ShortcutIconPath(const std::string& name) override;
    void ShellOpen(const std::string& url) override { shellOpened.push_back(url); }
    bool StartProcess(const platform::ProcessSpec& spec) override;
    [[noreturn]] void ExitProcess(int code) override { throw ProcessExit{code}; }
    bool StartThread(std::function<void()> work) override;
    bool StopRequested() const override { return stopRequested; }
    bool SetAutostart(const std::string& name, const std::string& commandLine) override;
    bool RemoveAutostart(const std::string& name) override;
    bool AutostartTarget(const std::string& name, std::string& target) override;
    void ClearUrlCache() override { ++cacheClears; }
    platform::ReplacementStyle Replacement() const override { return replacement; }
    std::string DetachedSignatureSuffix() const override { return signatureSuffix; }
    bool VerifyUpdateSignature(const std::string& path, const std::vector<std::uint8_t>& contents,
                               const platform::UpdateTrust& trust) override;

    // Runs the threads started so far, in order, on the calling thread.
    void RunThreads();

    bool networking = true;
    std::string modulePath = "C:\\Games\\Demo\\Launcher.exe";
    std::string desktopFolder = "C:\\Users\\player\\Desktop";
    std::string stateFolder;  // a real folder for tests that read the log; empty: none
    std::uint32_t tickCount = 4093125;
    std::map<std::string, std::string> shortcuts;   // shortcut path -> target
    std::set<std::string> brokenShortcuts;
    std::vector<std::pair<std::string, std::string>> createdShortcuts;  // (target, path)
    std::map<std::string, std::pair<std::string, std::string>> shortcutLooks;  // path -> (icon, title)
    std::string iconFolder;  // empty: shortcuts show the program's icon
    int resolveCalls = 0;
    std::vector<std::string> shellOpened;
    std::vector<platform::ProcessSpec> processes;
    bool processesStart = true;
    std::vector<std::function<void()>> threads;
    bool stopRequested = false;
    std::map<std::string, std::string> autostart;  // name -> command line
    bool autostartWorks = true;
    int cacheClears = 0;
    platform::ReplacementStyle replacement{platform::ReplacementStyle::Script::Batch, "Launcher_update.bat",
                                           "Launcher_back_up.exe"};
    std::string signatureSuffix;  // "" like Windows; ".sig" like Linux
    // The signature check: true for these paths (when the trust is not empty).
    std::set<std::string> signedFiles;
    std::vector<std::pair<std::string, platform::UpdateTrust>> verifications;
    std::vector<std::string> verifiedContents;  // the bytes each check was given
    std::function<void(const std::string&)> onVerify;  // runs inside the check
};

}  // namespace fake
