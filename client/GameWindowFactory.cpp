/*
 * Adapts CGameDialog to the application's GameWindow interface and hands out a factory that builds
 * it ready to run. The caller goes on through RunModal, while GameDialogOf leads back from the
 * interface to the dialog.
 */
#include "client/GameWindowFactory.h"

#include <memory>
#include <string>

#include "app/LauncherApp.h"
#include "game/GameDialog.h"

namespace {

// The application runs windows it knows only as GameWindow; the game dialog
// knows nothing of the application.
class GameDialogWindow : public GameWindow {
public:
    GameDialogWindow(platform::Platform& platform, SkinConfig& skin) : m_dialog(platform, skin) {}
    void RunModal() override { m_dialog.RunModal(); }
    CGameDialog& Dialog() { return m_dialog; }

private:
    CGameDialog m_dialog;
};

}  // namespace

GameWindowFactory MakeGameWindowFactory(platform::Platform& platform) {
    // The lambda holds platform by reference, so the platform must outlive the factory and the
    // windows it makes.
    return [&platform](LauncherApp& owner, const std::string& startUrl, GameRoad road) -> std::unique_ptr<GameWindow> {
        auto window = std::make_unique<GameDialogWindow>(platform, owner.GetSkinConfig());
        window->Dialog().SetStartUrl(startUrl);
        window->Dialog().SetPendingUpdate(owner.GetPendingUpdate());
        window->Dialog().SetRelaunchOnClose(road == GameRoad::AfterLauncher);
        return window;
    };
}

CGameDialog* GameDialogOf(GameWindow* window) {
    // The cast gives null both for a null window and for a GameWindow of another class.
    auto* gameWindow = dynamic_cast<GameDialogWindow*>(window);
    return gameWindow ? &gameWindow->Dialog() : nullptr;
}
