/*
 * Keeps a widget's cached visible and enabled flags in step with its child window and requests a
 * render when one changes.
 */
#include "toolkit/CTranslucentWnd.h"

void CTranslucentWnd::UpdateState() {
    if (m_renderListener) m_renderListener->OnRenderRequested(this);
}

void CTranslucentWnd::AttachWindow(platform::Window* window) {
    m_window = window;
    if (!m_window) return;
    m_visible = m_window->IsVisible();
    m_disabled = !m_window->IsEnabled();
}

bool CTranslucentWnd::ShowWindow(platform::ShowCommand command) {
    bool wasVisible = m_visible;
    bool visible = command != platform::ShowCommand::Hide;
    if (m_window) {
        wasVisible = m_window->IsVisible();
        m_window->Show(command);
        // With a window attached, its own answer replaces the one guessed from the command.
        visible = m_window->IsVisible();
    }
    if (visible != m_visible) {
        m_visible = visible;
        UpdateState();
    }
    return wasVisible;
}

void CTranslucentWnd::EnableWindow(bool enable) {
    if (m_window) m_window->SetEnabled(enable);
    OnEnable(enable);
}

void CTranslucentWnd::OnEnable(bool enabled) {
    const bool disabled = !enabled;
    // A repeated report of the same state ends here without a render.
    if (disabled == m_disabled) return;
    m_disabled = disabled;
    UpdateState();
}

void CTranslucentWnd::ReleaseImage(std::size_t index) {
    // The slot is emptied, not erased, so other indexes stay valid.
    if (index < m_images.size()) m_images[index].reset();
}
