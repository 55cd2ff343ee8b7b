/*
 * Builds the launcher's controls from the skin's links and steers them by browser events.
 * OnInitDialog starts the update check, then makes buttons and browser areas, the latter at zero
 * size with redrawing off. Events from the first area decide what follows: a loaded document or a
 * failed navigation reveals the areas, while an address with the skin's marker goes to the host
 * and ends the dialog.
 */
#pragma once

#include <memory>
#include <vector>

#include "browser/WebBrowserEvents.h"
#include "platform/Geometry.h"
#include "toolkit/CStandardDialog.h"

class CWebBrowserEx;
class CxSkinButton;
class LauncherHost;
struct LinkEntry;
struct UpdateTask;

// The launcher's control layer: link buttons, the login page's browser area and
// the hand-over of the game address.
class CLauncherStandardDlg : public CStandardDialog, public CWebBrowserEvents {
public:
    static constexpr int kFirstButtonId = 200;   // + link type
    // Room for 50 areas: index 50 would get 200, where the button ids begin.
    static constexpr int kFirstBrowserId = 150;  // + area index
    // Must equal kFirstButtonId plus the link type: a button of type 2 sends 202, on which
    // OnCommand minimizes.
    static constexpr int kMinimizeId = 202;
    static constexpr int kCloseId = 203;

    explicit CLauncherStandardDlg(LauncherHost& app);
    ~CLauncherStandardDlg() override;

    bool OnInitDialog() override;
    void OnDestroy() override;
    void OnCommand(int controlId) override;
    platform::KeyRoute OnPreTranslateKey(const platform::KeyEvent& key) override;
    void OnDocumentComplete(int controlId, platform::DocumentId document, const std::string& url,
                            bool topLevel) override;
    void OnBeforeNavigate(int controlId, platform::DocumentId document, const std::string& url,
                          bool& cancel) override;
    void OnNavigateError(int controlId, platform::DocumentId document, const std::string& url,
                         const platform::NavigateFailure& failure) override;

    const std::vector<std::unique_ptr<CxSkinButton>>& GetButtons() const { return m_buttons; }
    const std::vector<std::unique_ptr<CWebBrowserEx>>& GetBrowsers() const { return m_browsers; }

private:
    void StartUpdateCheck();
    // number is the link's place among all links, from 1, whatever their types: the third loads
    // config/3_n.png, 3_d.png and 3_o.png.
    bool CreateLinkButton(const LinkEntry& link, int number);
    bool CreateBrowserArea(const LinkEntry& link);
    void RevealAreas();
    void Minimize();
    void ConfirmClose();

    LauncherHost& m_app;
    std::vector<std::unique_ptr<CxSkinButton>> m_buttons;
    std::vector<std::unique_ptr<CWebBrowserEx>> m_browsers;
    platform::Rect m_areaRect;
    // Lives until the process ends: the update thread may outlive the launcher.
    std::shared_ptr<const UpdateTask> m_updater;
};
