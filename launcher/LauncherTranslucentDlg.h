#pragma once

#include <memory>
#include <string>

#include "toolkit/CTranslucentDialog.h"

class CLauncherStandardDlg;
class LauncherHost;

// The launcher window: the translucent background the player drags, with the
// control layer over it.
class CLauncherTranslucentDlg : public CTranslucentDialog {
public:
    // firstAddress: the first command-line argument, or empty.
    CLauncherTranslucentDlg(LauncherHost& app, Picture background, const std::string& firstAddress);

    platform::KeyRoute OnPreTranslateKey(const platform::KeyEvent& key) override;
    CLauncherStandardDlg* GetLauncherStandardDlg() const { return m_launcherStandardDlg; }

protected:
    std::unique_ptr<CStandardDialog> CreateStandardDialog() override;
    void OnInitChildren() override {}

private:
    LauncherHost& m_app;
    CLauncherStandardDlg* m_launcherStandardDlg = nullptr;
    char m_startAddress[256] = {};
};
