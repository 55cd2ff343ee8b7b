#pragma once

#include <memory>
#include <vector>

#include "base/Picture.h"
#include "platform/Ui.h"
#include "platform/Window.h"
#include "toolkit/CStandardDialog.h"
#include "toolkit/IRenderListener.h"

class CTranslucentWnd;

// A window shaped and made translucent by its background picture's alpha, with
// a colour-keyed companion (CStandardDialog) laid over it for real controls.
// The two move as one; this is the window the user drags and closes. A
// concrete window says which companion it has and which widgets it draws.
class CTranslucentDialog : public platform::WindowEvents, public IRenderListener {
public:
    // The dialog keeps the background; its size is the window's size.
    CTranslucentDialog(platform::Ui& ui, Picture image);
    CTranslucentDialog(const CTranslucentDialog&) = delete;
    CTranslucentDialog& operator=(const CTranslucentDialog&) = delete;
    ~CTranslucentDialog() override;

    // Creates the pair, runs it modally and destroys it (companion first) when
    // the run ends. False when the window cannot be made or the background is
    // not a valid picture.
    bool DoModal();
    // Composes the background and the visible widgets and pushes the picture.
    void Render();

    void AddTranslucentWnd(CTranslucentWnd* widget);
    void RemoveTranslucentWnd(CTranslucentWnd* widget);
    void OnRenderRequested(CTranslucentWnd* widget) override;

    platform::LayeredWindow* GetWindow() const { return m_window.get(); }
    CStandardDialog* GetStandardDialog() const { return m_standardDialog.get(); }

    void OnMoved(platform::Point position) override;
    void OnMoving(platform::Rect& proposed) override;
    void OnMouse(const platform::MouseEvent& event) override;
    void OnCloseRequested() override;

protected:
    // Constructs (not creates) the companion; null: the dialog runs alone.
    virtual std::unique_ptr<CStandardDialog> CreateStandardDialog() = 0;
    // Runs once before the first render: register widgets here.
    virtual void OnInitChildren() = 0;

    platform::Ui& m_ui;
    Picture m_image;
    const bool m_dragMove = true;
    const bool m_centerOnCreate = true;
    std::unique_ptr<CStandardDialog> m_standardDialog;
    std::vector<CTranslucentWnd*> m_widgets;

private:
    platform::Rect PlacementRect();
    void CreateCompanion();
    void DestroyPair();

    std::unique_ptr<platform::LayeredWindow> m_window;
    bool m_running = false;
    bool m_endRequested = false;
};
