/*
 * Runs a colour-keyed window tied to an owner window. Create makes it hidden, lets OnInitDialog
 * fill it and then shows it; OK, Cancel and a close request all close the owner instead of this
 * window. The owner is only borrowed, so it must outlive any of those calls.
 */
#include "toolkit/CStandardDialog.h"

#include "base/FixedText.h"

CStandardDialog::CStandardDialog(platform::Color colorKey) : m_colorKey(colorKey) {}

CStandardDialog::~CStandardDialog() = default;

bool CStandardDialog::Create(platform::Ui& ui, const platform::Rect& rect, platform::Window& owner) {
    m_owner = &owner;
    platform::TopLevelSpec spec;
    spec.rect = rect;
    spec.owner = owner.Id();
    spec.visible = false;
    m_window = ui.CreateColorKeyedWindow(spec, m_colorKey, *this);
    if (!m_window) return false;
    OnInitDialog();
    // Checked again because an overriding OnInitDialog may have called DestroyWindow.
    if (m_window) m_window->Show(platform::ShowCommand::Show);
    return true;
}

void CStandardDialog::DestroyWindow() {
    if (!m_window) return;
    // Before the reset, so that derived classes release their controls while the parent window
    // still exists.
    OnDestroy();
    m_window.reset();
}

void CStandardDialog::SetStartAddress(const std::string& text) { CopyFixedText(m_startAddress, text.c_str()); }

bool CStandardDialog::OnInitDialog() { return true; }

void CStandardDialog::OnOK() { CloseOwner(); }

void CStandardDialog::OnCancel() { CloseOwner(); }

void CStandardDialog::CloseOwner() {
    if (m_owner) m_owner->Close();
}

platform::KeyRoute CStandardDialog::OnPreTranslateKey(const platform::KeyEvent&) {
    return platform::KeyRoute::Deliver;
}

void CStandardDialog::OnPaint(platform::Canvas& canvas) {
    if (!m_window) return;
    const platform::Rect bounds = m_window->GetRect();
    canvas.FillRect(platform::Rect::FromSize(0, 0, bounds.Width(), bounds.Height()), m_colorKey);
}

// Alt+F4 or the window manager's close on the companion closes the pair.
void CStandardDialog::OnCloseRequested() { OnCancel(); }
