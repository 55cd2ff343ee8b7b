#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "base/Picture.h"
#include "platform/Window.h"
#include "toolkit/CompositeSurface.h"
#include "toolkit/IRenderListener.h"

// Base of widgets painted into a CTranslucentDialog's layered picture. The
// widget keeps a real child window for input and state; its look is drawn by
// the dialog's Render through Draw, and every change of its visible or enabled
// state asks the dialog for a fresh render.
class CTranslucentWnd : public platform::WindowEvents {
public:
    CTranslucentWnd() = default;
    CTranslucentWnd(const CTranslucentWnd&) = delete;
    CTranslucentWnd& operator=(const CTranslucentWnd&) = delete;
    ~CTranslucentWnd() override = default;

    // Draws the widget; the surface's origin is the dialog's top-left corner.
    virtual void Draw(CompositeSurface& surface) = 0;
    // Asks the listener (the hosting dialog) for a render.
    virtual void UpdateState();

    // Links the widget to the child window it keeps and caches that window's
    // visible and enabled state.
    void AttachWindow(platform::Window* window);
    // Shows or hides the window; a change of visibility asks for a render.
    // Returns whether the window was visible before.
    bool ShowWindow(platform::ShowCommand command);
    // Enables or disables the window and reports the change.
    void EnableWindow(bool enable);
    // The window's enabled state changed.
    void OnEnable(bool enabled);
    // Drops one state image; an index outside the list or an empty slot is ignored.
    void ReleaseImage(std::size_t index);

    void SetRenderListener(IRenderListener* listener) { m_renderListener = listener; }
    IRenderListener* GetRenderListener() const { return m_renderListener; }
    bool IsVisible() const { return m_visible; }
    bool IsDisabled() const { return m_disabled; }

protected:
    std::vector<std::unique_ptr<Picture>> m_images;
    IRenderListener* m_renderListener = nullptr;
    bool m_disabled = false;
    bool m_visible = true;
    platform::Window* m_window = nullptr;
};
