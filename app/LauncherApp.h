#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/GameWindow.h"
#include "launcher/LauncherHost.h"
#include "platform/Platform.h"
#include "skin/SkinConfig.h"
#include "skin/StartupReporter.h"

class CLauncherTranslucentDlg;
class PendingUpdate;

// The application: runs the start-up sequence, then the launcher or the game
// window, and owns the skin every window reads.
class LauncherApp : public LauncherHost {
public:
    // Instead of the game: removes the program's own desktop shortcuts and
    // start-with-system entry (the uninstaller runs it).
    static constexpr const char* kRemoveEntriesOption = "--remove-entries";

    // arguments: the command line after the program's own path.
    LauncherApp(platform::Platform& platform, GameWindowFactory gameWindowFactory,
                std::vector<std::string> arguments);
    ~LauncherApp();
    LauncherApp(const LauncherApp&) = delete;
    LauncherApp& operator=(const LauncherApp&) = delete;

    // The whole start-up; always false, as the program ends when it returns.
    bool InitInstance();
    int ExitInstance();
    // Whether the start-up ended before the first window (or its removal of
    // the entries); the message shown
    // for it, empty when none was.
    bool StartupFailed() const { return !m_startupDone; }
    const std::string& StartupFailure() const { return m_reporter.FirstFailure(); }
    // The first item that failed and why ("config/main1.png does not decode"); may be empty.
    const std::string& FailingItem() const { return m_reporter.FirstItem(); }

    SkinConfig& GetSkinConfig() override { return m_skinConfig; }
    GameWindow* GetGameDialog() { return m_gameDialog.get(); }
    void SetGameUrl(const std::string& url) override { m_gameUrl = url; }
    const std::string& GetGameUrl() const { return m_gameUrl; }
    platform::Platform& GetPlatform() override { return m_platform; }
    // Where a verified update waits while the game runs.
    const std::shared_ptr<PendingUpdate>& GetPendingUpdate() const override { return m_pendingUpdate; }

private:
    // Start-up failures as message boxes with the start-up caption.
    class MessageBoxReporter : public StartupReporter {
    public:
        explicit MessageBoxReporter(platform::Ui& ui) : m_ui(ui) {}
        void ReportStartupFailure(const std::string& text) override;
        void ReportFailingItem(const std::string& item, const std::string& why) override;
        void Record(const std::string& text);
        const std::string& FirstFailure() const { return m_firstFailure; }
        const std::string& FirstItem() const { return m_firstItem; }

    private:
        platform::Ui& m_ui;
        std::string m_firstFailure;
        std::string m_firstItem;
    };

    bool StartUp();
    void OpenLog();
    // The game's per-user folder (its log, its web engine's data); empty when none can be made.
    std::string GameStateFolder();
    bool PrepareProcess();
    void DeleteUpdateLeftovers();
    bool LoadSkin();
    void EnsureShortcut();
    void RemoveEntries();
    void RunFirstWindow();
    void RunGameWindow(const std::string& startUrl, GameRoad road);

    platform::Platform& m_platform;
    GameWindowFactory m_gameWindowFactory;
    std::vector<std::string> m_arguments;
    MessageBoxReporter m_reporter;
    SkinConfig m_skinConfig;
    std::unique_ptr<Picture> m_mainImage;
    std::unique_ptr<GameWindow> m_gameDialog;
    std::unique_ptr<CLauncherTranslucentDlg> m_launcherDialog;
    std::string m_gameUrl;
    std::shared_ptr<PendingUpdate> m_pendingUpdate;
    bool m_startupDone = false;
};
