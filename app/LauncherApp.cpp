#include "app/LauncherApp.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "app/DesktopShortcut.h"
#include "app/VersionText.h"
#include "base/Log.h"
#include "base/Paths.h"
#include "launcher/LauncherTranslucentDlg.h"
#include "skin/GameIdentity.h"
#include "update/AbandonedDownloads.h"
#include "update/PendingUpdate.h"
#include "update/UpdateTask.h"

namespace {
constexpr const char* kNetworkFailure = "网络初始化失败";
constexpr const char* kLogFileName = "client.log";
// A first address of at most this many characters opens the launcher.
constexpr std::size_t kLauncherFirstUrlLimit = 2;
// Addresses travel in 256-byte buffers with their terminator.
constexpr std::size_t kMaxAddressBytes = 256;
}  // namespace

void LauncherApp::MessageBoxReporter::ReportStartupFailure(const std::string& text) {
    Record(text);
    m_ui.ShowMessageBox(0, text, kStartupFailureCaption, platform::MessageBoxFlag::kOk);
}

void LauncherApp::MessageBoxReporter::ReportFailingItem(const std::string& item, const std::string& why) {
    const std::string failure = item + " " + why;
    LogLine("start", failure);
    if (m_firstItem.empty()) m_firstItem = failure;
}

void LauncherApp::MessageBoxReporter::Record(const std::string& text) {
    LogLine("start", "start-up failed: " + text);
    if (m_firstFailure.empty()) m_firstFailure = text;
}

LauncherApp::LauncherApp(platform::Platform& platform, GameWindowFactory gameWindowFactory,
                         std::vector<std::string> arguments)
    : m_platform(platform),
      m_gameWindowFactory(std::move(gameWindowFactory)),
      m_arguments(std::move(arguments)),
      m_reporter(platform.GetUi()),
      m_skinConfig(m_reporter, platform.GetPictureDecoder()),
      m_pendingUpdate(std::make_shared<PendingUpdate>(platform)) {}

LauncherApp::~LauncherApp() = default;

bool LauncherApp::InitInstance() {
    const bool started = StartUp();
    OpenLog();
    if (!started) return false;
    if (std::find(m_arguments.begin(), m_arguments.end(), kRemoveEntriesOption) != m_arguments.end()) {
        RemoveEntries();
        return false;
    }
    EnsureShortcut();
    RunFirstWindow();
    return false;
}

int LauncherApp::ExitInstance() {
    m_gameDialog.reset();
    return 0;
}

bool LauncherApp::StartUp() {
    // The log is UTF-8; the path is in the system's code page on Windows.
    LogLine("start", "client " + ClientVersion() + " starts: " +
                         m_platform.GetText().FileNameToUtf8(m_platform.GetSystem().ModulePath()));
    if (!PrepareProcess()) return false;
    DeleteUpdateLeftovers();
    if (!LoadSkin()) return false;
    const GlobalSettings& globals = m_skinConfig.GetGlobals();
    LogLine("start", "skin loaded: " + m_platform.GetText().AnsiToUtf8(globals.title) + ", version " +
                         (globals.version[0] ? globals.version : "none"));
    // The skin names the downloads.
    DeleteAbandonedDownloads(m_platform, globals);
    return true;
}

// Named after the game once its skin is read, else after the program, so that
// two games never share a log; a title the file system refuses (a code page
// that cannot carry it) falls back to the program's name too. The lines of the
// start-up so far go in first.
void LauncherApp::OpenLog() {
    const std::string folder = GameStateFolder();
    if (!folder.empty()) Log::Process().Open(folder + m_platform.GetFiles().Separator() + kLogFileName);
}

std::string LauncherApp::GameStateFolder() {
    platform::System& system = m_platform.GetSystem();
    const std::string program = system.ModulePath();
    const std::string title = TitleAsFileName(m_platform.GetText(), m_skinConfig.GetGlobals().title);
    const std::string folder = system.StateFolder(GameFolderName(title, program));
    return folder.empty() ? system.StateFolder(GameFolderName(std::string(), program)) : folder;
}

bool LauncherApp::PrepareProcess() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    if (m_platform.GetSystem().StartNetworking()) return true;
    // The framework's own boxes carry the program's name as caption.
    const std::string caption = ExecutableName(m_platform.GetSystem().ModulePath());
    m_reporter.Record(kNetworkFailure);
    m_platform.GetUi().ShowMessageBox(0, kNetworkFailure, m_platform.GetText().FileNameToUtf8(caption),
                                      platform::MessageBoxFlag::kOk);
    return false;
}

// What a finished self-update leaves in the program's folder, where the script
// is written and the backup made; files of these names elsewhere are not ours.
void LauncherApp::DeleteUpdateLeftovers() {
    platform::FileSystem& files = m_platform.GetFiles();
    const platform::ReplacementStyle style = m_platform.GetSystem().Replacement();
    const std::string programFolder = UpdateDownloadFolder(m_platform.GetSystem().ModulePath());
    if (programFolder.empty()) return;
    const std::string folder = programFolder + files.Separator();
    for (const std::string& name : {style.backupName, style.scriptName}) {
        if (files.Exists(folder + name)) files.Delete(folder + name);
    }
}

bool LauncherApp::LoadSkin() {
    auto image = std::make_unique<Picture>();
    if (!m_skinConfig.OpenPackage(m_platform.GetSystem().ModulePath()) || !m_skinConfig.LoadIni("config/cg.txt") ||
        !m_skinConfig.ParseConfig() || !m_skinConfig.LoadGdiplusImage("config/main1.png", *image)) {
        return false;
    }
    const GlobalSettings& globals = m_skinConfig.GetGlobals();
    m_platform.GetUi().SetWebCompositing(!globals.webCompositingSet     ? platform::WebCompositing::HardwareOnly
                                         : globals.webCompositing == 0 ? platform::WebCompositing::Off
                                                                       : platform::WebCompositing::Engine);
    m_platform.GetUi().SetWebGl(!globals.webGLSet     ? platform::WebGl::HardwareOnly
                                : globals.webGL == 0 ? platform::WebGl::Off
                                                     : platform::WebGl::Engine);
    m_platform.GetUi().SetWebEngine(
        globals.webEngine == WebEngineName::Edge ? platform::WebEngine::Edge : platform::WebEngine::Ie,
        GameStateFolder());
    // A background that does not decode would make an invisible launcher that
    // nobody can close.
    if (!image->IsValid()) {
        m_reporter.ReportStartupFailure(StartupMessage::kReadImageFail);
        return false;
    }
    m_mainImage = std::move(image);
    return true;
}

// The shortcut carries the game's title and, where the desktop wants a file
// for it, the skin's logo; a skin without one gets a shortcut without it.
void LauncherApp::EnsureShortcut() {
    platform::System& system = m_platform.GetSystem();
    const std::string program = system.ModulePath();
    const std::string title = m_skinConfig.GetGlobals().title;
    ShortcutLook look{m_platform.GetText().AnsiToUtf8(title), {}};
    if (m_skinConfig.GetPackage().ReadItem("config/logo.png", look.icon) != SkinPackage::ReadStatus::Ok) {
        look.icon.clear();
    }
    const auto names = IdentityNames(kShortcutBaseName, TitleAsFileName(m_platform.GetText(), title), program);
    EnsureDesktopShortcut(system, m_platform.GetFiles(), program, names, look);
}

// What the game wrote for itself, found by its target: for the uninstaller.
void LauncherApp::RemoveEntries() {
    m_startupDone = true;
    platform::System& system = m_platform.GetSystem();
    const std::string program = system.ModulePath();
    RemoveDesktopShortcuts(system, m_platform.GetFiles(), program);
    const std::string title = TitleAsFileName(m_platform.GetText(), m_skinConfig.GetGlobals().title);
    RemoveOwnAutostart(system, IdentityNames(kAutostartBaseName, title, program), program);
}

void LauncherApp::RunFirstWindow() {
    m_startupDone = true;
    const std::string firstUrl = m_skinConfig.GetGlobals().firstUrl;
    if (firstUrl.size() > kLauncherFirstUrlLimit) {
        RunGameWindow(firstUrl, GameRoad::FirstWindow);
        return;
    }
    std::string firstArgument = m_arguments.empty() ? std::string() : m_arguments.front();
    // An address too long for the launcher's buffer would open cut, somewhere
    // else: the skin's own address is opened instead.
    if (firstArgument.size() >= kMaxAddressBytes) firstArgument.clear();
    // An option ("--help") is not an address.
    if (firstArgument.rfind("--", 0) == 0) firstArgument.clear();
    LogLine("start", firstArgument.empty() ? std::string("the launcher opens the skin's page")
                                           : "the launcher opens " + LoggableAddress(firstArgument));
    m_launcherDialog = std::make_unique<CLauncherTranslucentDlg>(*this, std::move(*m_mainImage), firstArgument);
    m_launcherDialog->DoModal();
    if (m_gameUrl.empty()) {
        // The program ends here: an update that is still on its way stays out.
        m_pendingUpdate->SwapAsProgramEnds({false, std::string()});
        return;
    }
    m_launcherDialog.reset();
    RunGameWindow(m_gameUrl, GameRoad::AfterLauncher);
}

void LauncherApp::RunGameWindow(const std::string& startUrl, GameRoad road) {
    if (!m_gameWindowFactory) return;
    LogLine("start", "the game window opens " + LoggableAddress(startUrl));
    // From here on an update waits for the game to end.
    m_pendingUpdate->GameStarting();
    m_gameDialog = m_gameWindowFactory(*this, startUrl, road);
    if (m_gameDialog) m_gameDialog->RunModal();
    // Ended without starting the program again (the page closed it): the
    // waiting update goes in, and the next start is the new build.
    m_pendingUpdate->SwapAsProgramEnds({false, std::string()});
}
