#pragma once

#include "platform/ScriptValue.h"
#include "platform/WebView.h"

// The host's policy for every document of one web view: no context menu, no
// border, no scroll bars, dialog mode, themed controls, and the object page
// script reaches as window.external. It installs itself on each document the
// connected view creates.
class CWebUIController : public platform::DocHostUiHandler {
public:
    // Every page is shown as a dialog without border or scroll bars; the two
    // switches below can only add to this, never take a bit away.
    static constexpr unsigned kBaseHostFlags = platform::HostFlag::kDialog | platform::HostFlag::kNo3dBorder |
                                               platform::HostFlag::kScrollNo | platform::HostFlag::kTheme |
                                               platform::HostFlag::kWindowlessSelect;

    CWebUIController() = default;
    CWebUIController(const CWebUIController&) = delete;
    CWebUIController& operator=(const CWebUIController&) = delete;

    // Starts taking navigations of browser (null: of none); a previous
    // connection ends first. Documents already handled keep the handler.
    void Connect(platform::WebView* browser);
    bool IsConnected() const { return m_connectedBrowser != nullptr; }

    // The host's two switches. They can only add a bit the base flags already
    // carry, so they change nothing; kept as the host's interface names them.
    void Set3DBorder(bool on) { m_3dBorder = on; }
    void SetScrollBars(bool on) { m_scrollBars = on; }
    // Not owned: the window that sets it keeps it alive longer than its browser.
    void SetExternal(platform::ScriptExternal* external) { m_external = external; }

    // Makes this the UI handler of one document of the connected view.
    bool InstallOnDocument(platform::DocumentId document);
    // A navigation of source created document; only the connected view counts.
    void OnNavigateComplete(const platform::WebView& source, platform::DocumentId document);

    bool ShowContextMenu() override { return true; }
    unsigned GetHostFlags() override;
    platform::ScriptExternal* GetExternal() override { return m_external; }

private:
    platform::WebView* m_connectedBrowser = nullptr;
    platform::ScriptExternal* m_external = nullptr;
    bool m_3dBorder = true;
    bool m_scrollBars = true;
};
