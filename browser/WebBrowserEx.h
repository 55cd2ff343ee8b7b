#pragma once

#include <string>

#include "browser/WebBrowser.h"
#include "browser/WebUIController.h"

// The browser host every window uses: a CWebBrowser whose documents get the
// host's UI policy and, where the owner sets one, window.external.
class CWebBrowserEx : public CWebBrowser {
public:
    CWebBrowserEx() = default;
    ~CWebBrowserEx() override;

    // Connects the controller to the view: every page and frame navigated from
    // now on gets the policy: no border and no scroll bars, whatever the
    // argument says (the policy's base flags carry both; callers pass FALSE).
    // False, changing nothing, when there is no view yet.
    bool AttachUIController(bool scrollBarsAllowed);
    // Not owned; pages that touch window.external afterwards reach it.
    void SetExternalDispatch(platform::ScriptExternal* external) { m_controller.SetExternal(external); }

    void OnNavigateComplete(platform::DocumentId document, const std::string& url) override;

private:
    CWebUIController m_controller;
};
