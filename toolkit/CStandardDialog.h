#pragma once

#include <memory>
#include <string>

#include "platform/Ui.h"
#include "platform/Window.h"

class CTranslucentDialog;

// The companion of a CTranslucentDialog: a top-level window laid exactly over
// it and made transparent by a colour key, hosting the real controls. Pixels of
// exactly the key colour show the layered window below and let input through.
// A derived class builds its controls in OnInitDialog, in GetWindow().
class CStandardDialog : public platform::WindowEvents {
public:
    explicit CStandardDialog(platform::Color colorKey);
    CStandardDialog(const CStandardDialog&) = delete;
    CStandardDialog& operator=(const CStandardDialog&) = delete;
    ~CStandardDialog() override;

    // Creates the hidden colour-keyed window owned by `owner`, runs
    // OnInitDialog, then shows it. False when the window cannot be made.
    bool Create(platform::Ui& ui, const platform::Rect& rect, platform::Window& owner);
    // Destroys the window (after OnDestroy); the object stays.
    void DestroyWindow();

    void SetTranslucentDialog(CTranslucentDialog* dialog) { m_translucentDialog = dialog; }
    CTranslucentDialog* GetTranslucentDialog() const { return m_translucentDialog; }
    // Keeps at most 255 characters of the text; a longer one is cut.
    void SetStartAddress(const std::string& text);
    const char* GetStartAddress() const { return m_startAddress; }
    platform::Color GetColorKey() const { return m_colorKey; }
    // The companion's window, parent of the controls; null before Create.
    platform::Window* GetWindow() const { return m_window.get(); }

    // Runs once the window exists; derived classes call this first, then build
    // their controls.
    virtual bool OnInitDialog();
    // Both close the translucent dialog, and so the pair.
    virtual void OnOK();
    virtual void OnCancel();
    // Runs just before the window goes: derived classes release their controls.
    virtual void OnDestroy() {}

    void OnPaint(platform::Canvas& canvas) override;
    // Dialog processing: a key for one of the controls goes to that control,
    // and the windows above never see it.
    platform::KeyRoute OnPreTranslateKey(const platform::KeyEvent& key) override;
    void OnCloseRequested() override;

protected:
    platform::Color m_colorKey;
    CTranslucentDialog* m_translucentDialog = nullptr;
    char m_startAddress[256] = {};

private:
    void CloseOwner();

    platform::Window* m_owner = nullptr;
    std::unique_ptr<platform::Window> m_window;
};
