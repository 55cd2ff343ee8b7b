/*
 * Runs a modal window whose look is a picture composed in memory, together with a companion window
 * that follows its position. DoModal builds the hidden pair, lets the subclass register widgets,
 * renders once, shows the window and blocks in the modal loop. Later renders come from widgets
 * through OnRenderRequested, and each starts again from the background picture. Moves, drags and
 * close requests arrive as platform callbacks that act on the same window pointer, which is null
 * outside a run.
 */
#include "toolkit/CTranslucentDialog.h"

#include <algorithm>

#include "toolkit/CompositeSurface.h"
#include "toolkit/CTranslucentWnd.h"

CTranslucentDialog::CTranslucentDialog(platform::Ui& ui, Picture image) : m_ui(ui), m_image(std::move(image)) {}

CTranslucentDialog::~CTranslucentDialog() {
    // Widgets may outlive the dialog; they must not call back into it.
    for (CTranslucentWnd* widget : m_widgets) widget->SetRenderListener(nullptr);
    // Members die in reverse order of declaration, which would take m_window before
    // m_standardDialog; this call puts the companion first.
    DestroyPair();
}

bool CTranslucentDialog::DoModal() {
    // An existing window means a run is already under way, so a nested call is refused.
    if (m_window || !m_image.IsValid()) return false;
    m_endRequested = false;
    const platform::Rect placement = PlacementRect();

    platform::TopLevelSpec spec;
    // Created hidden at the origin, so that placing it later is a real move and nothing shows
    // before the first render.
    spec.rect = platform::Rect::FromSize(0, 0, m_image.width, m_image.height);
    spec.visible = false;
    m_window = m_ui.CreateLayeredWindow(spec, *this);
    if (!m_window) return false;

    CreateCompanion();
    // The move brings the companion along (OnMoved).
    m_window->SetRect(placement);
    // OnMoved keeps the companion's own size, so its size is matched to the window here, at the
    // position it already has.
    if (CStandardDialog* companion = m_standardDialog.get(); companion && companion->GetWindow()) {
        platform::Window& window = *companion->GetWindow();
        const platform::Rect current = window.GetRect();
        window.SetRect(platform::Rect::FromSize(current.left, current.top, placement.Width(), placement.Height()));
    }

    OnInitChildren();
    Render();
    m_window->Show(platform::ShowCommand::Show);

    // A close asked for while the pair was being built ends the run at once.
    if (!m_endRequested) {
        m_running = true;
        m_ui.RunModal(*m_window);
        m_running = false;
    }
    DestroyPair();
    return true;
}

// Centred in the work area as a captioned, framed window of the image's client
// size would be, though the window itself has neither.
platform::Rect CTranslucentDialog::PlacementRect() {
    const int width = m_image.width;
    const int height = m_image.height;
    const platform::Rect work = m_ui.WorkArea();
    if (!m_centerOnCreate) return platform::Rect::FromSize(work.left, work.top, width, height);
    // Example: a 400x300 image framed as 416x339 in a 1920x1040 work area at (0, 0) gives x =
    // (1920 - 416) / 2 = 752 and y = (1040 - 339) / 2 = 350; the result still measures 400x300.
    const platform::Rect framed = m_ui.AdjustForCaptionFrame(platform::Rect::FromSize(0, 0, width, height));
    const int x = work.left + (work.Width() - framed.Width()) / 2;
    const int y = work.top + (work.Height() - framed.Height()) / 2;
    return platform::Rect::FromSize(x, y, width, height);
}

void CTranslucentDialog::CreateCompanion() {
    m_standardDialog = CreateStandardDialog();
    if (m_standardDialog) m_standardDialog->Create(m_ui, m_window->GetRect(), *m_window);
}

void CTranslucentDialog::DestroyPair() {
    // The companion object itself stays in m_standardDialog after the run, until the next
    // CreateCompanion replaces it.
    if (m_standardDialog) m_standardDialog->DestroyWindow();
    m_window.reset();
}

void CTranslucentDialog::Render() {
    if (!m_window || !m_image.IsValid()) return;
    CompositeSurface surface(m_image.width, m_image.height);
    surface.BlendPicture(m_image, {0, 0});
    // List order is stacking order: a widget added later is blended over the earlier ones.
    for (CTranslucentWnd* widget : m_widgets) {
        if (widget->IsVisible()) widget->Draw(surface);
    }
    m_window->UpdateLayered(surface.GetPicture());
}

void CTranslucentDialog::AddTranslucentWnd(CTranslucentWnd* widget) {
    if (!widget) return;
    widget->SetRenderListener(this);
    // The list holds plain pointers and owns nothing, so a widget destroyed before the dialog must
    // be removed first.
    m_widgets.push_back(widget);
}

void CTranslucentDialog::RemoveTranslucentWnd(CTranslucentWnd* widget) {
    if (!widget) return;
    widget->SetRenderListener(nullptr);
    auto found = std::find(m_widgets.begin(), m_widgets.end(), widget);
    if (found != m_widgets.end()) m_widgets.erase(found);
}

void CTranslucentDialog::OnRenderRequested(CTranslucentWnd*) { Render(); }

void CTranslucentDialog::OnMoved(platform::Point position) {
    if (!m_standardDialog || !m_standardDialog->GetWindow()) return;
    platform::Window& companion = *m_standardDialog->GetWindow();
    const platform::Rect current = companion.GetRect();
    companion.SetRect(platform::Rect::FromSize(position.x, position.y, current.Width(), current.Height()));
}

// Keeps the dragged window inside the work area; when the window is larger than
// the work area, its left and top edges win.
void CTranslucentDialog::OnMoving(platform::Rect& proposed) {
    const platform::Rect area = m_ui.WorkArea();
    // The tests read this copy because the branches overwrite proposed. Example: a 300 wide window
    // proposed at 800 to 1100 in an area ending at 1000 becomes 700 to 1000, its width unchanged.
    const platform::Rect copy = proposed;
    const int width = copy.Width();
    const int height = copy.Height();
    if (copy.left <= area.left) {
        proposed.left = area.left;
        proposed.right = area.left + width;
    } else if (copy.right >= area.right) {
        proposed.right = area.right;
        proposed.left = area.right - width;
    }
    if (copy.top <= area.top) {
        proposed.top = area.top;
        proposed.bottom = area.top + height;
    } else if (copy.bottom >= area.bottom) {
        proposed.bottom = area.bottom;
        proposed.top = area.bottom - height;
    }
}

void CTranslucentDialog::OnMouse(const platform::MouseEvent& event) {
    if (m_dragMove && m_window && event.action == platform::MouseAction::Down &&
        event.button == platform::MouseButton::Left) {
        m_window->BeginMoveDrag();
    }
}

void CTranslucentDialog::OnCloseRequested() {
    // Set even when no modal loop runs yet, so that DoModal can skip the loop; EndModal is called
    // only while the loop is running.
    m_endRequested = true;
    if (m_running && m_window) m_ui.EndModal(*m_window);
}
