/*
 * Implements a picture button on a custom platform view: input handlers update a few state flags
 * and ask for a repaint, and OnPaint picks the image from those flags. A press takes the mouse
 * capture; the release toggles the check state, drops the capture and then reports the click.
 * Radio buttons share a group object and uncheck one another by posted messages. A mask picture
 * serves twice, as the window's shape and as transparency while painting. The view exists only
 * after Create, so code reachable earlier tests m_view first.
 */
#include "toolkit/CxSkinButton.h"

#include <algorithm>

namespace {

// Mask colours are compared without their alpha byte.
constexpr std::uint32_t kColorMask = 0x00FFFFFFu;
constexpr std::uint32_t kMagenta = 0x00FF00FFu;
constexpr std::uint32_t kWhite = 0x00FFFFFFu;
constexpr std::uint32_t kOpaque = 0xFF000000u;

// An absent or empty picture counts as no picture.
std::unique_ptr<Picture> Usable(std::unique_ptr<Picture> picture) {
    // From here on a non-null pointer means a drawable picture, so the paint code tests for null
    // alone.
    if (picture && !picture->IsValid()) picture.reset();
    return picture;
}

int CheckKindOfStyle(unsigned style) {
    // All bits of a pattern must be set: a style ending in 0x3 gives 2, one ending in 0x9 gives 4,
    // and 0x1 alone gives 0. A style with both patterns counts as a check box, because that test
    // comes first.
    if ((style & 0x3u) == 0x3u) return 2;
    if ((style & 0x9u) == 0x9u) return 4;
    return 0;
}

// The pixel of `picture` that lands on (x, y) of a width x height destination,
// copied from the origin or stretched; null outside the picture.
const std::uint32_t* SourcePixel(const Picture& picture, int x, int y, int width, int height, bool stretch) {
    // Example: stretching 10 pixels over 30 maps x = 29 to 29 * 10 / 30 = 9, the last column. The
    // product is computed in long long so that large sizes don't overflow.
    const int sx = stretch ? static_cast<int>(static_cast<long long>(x) * picture.width / width) : x;
    const int sy = stretch ? static_cast<int>(static_cast<long long>(y) * picture.height / height) : y;
    if (sx >= picture.width || sy >= picture.height) return nullptr;
    return &picture.pixels[static_cast<std::size_t>(sy) * picture.width + sx];
}

// The image as it lands on the destination, transparent where the mask is
// white, so that blending it keeps the background there. Image pixels are
// opaque: their own alpha is not used.
Picture MaskedPicture(const Picture& image, const Picture& mask, int width, int height, bool stretch) {
    Picture result;
    result.width = width;
    result.height = height;
    result.pixels.assign(result.Area(), 0u);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t* source = SourcePixel(image, x, y, width, height, stretch);
            const std::uint32_t* cover = SourcePixel(mask, x, y, width, height, stretch);
            // Where the mask is smaller than the destination, cover is null and the image pixel is
            // kept; where the image itself ends, the result stays transparent.
            if (!source || (cover && (*cover & kColorMask) == kWhite)) continue;
            result.pixels[static_cast<std::size_t>(y) * width + x] = *source | kOpaque;
        }
    }
    return result;
}

platform::Rect Offset(const platform::Rect& r, int dx, int dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace

CxSkinButton::CxSkinButton(platform::Platform& platform) : m_platform(platform) {}

CxSkinButton::~CxSkinButton() {
    // The group holds plain pointers, so a button has to leave before it dies, or another member's
    // UncheckGroup would reach a destroyed object.
    if (m_group) m_group->Remove(this);
}

bool CxSkinButton::Create(platform::Window* parent, const platform::Rect& rect, int controlId, unsigned style,
                          const std::string& caption) {
    if (m_view || !parent) return false;
    m_checkKind = CheckKindOfStyle(style);
    platform::ChildSpec spec;
    spec.parent = parent;
    spec.rect = rect;
    spec.controlId = controlId;
    spec.visible = (style & kStyleVisible) != 0;
    m_view = m_platform.GetUi().CreateCustomView(spec, *this);
    if (!m_view) return false;
    // The view's text is the one store of the caption; DrawCaption reads it back from there.
    m_view->SetText(caption);
    if (style & kStyleDisabled) m_view->SetEnabled(false);
    return true;
}

void CxSkinButton::SetStateImages(std::unique_ptr<Picture> normal, std::unique_ptr<Picture> down,
                                  std::unique_ptr<Picture> over, std::unique_ptr<Picture> disabled,
                                  std::unique_ptr<Picture> focus, std::unique_ptr<Picture> mask,
                                  std::int16_t drawMode, std::int16_t border, std::int16_t margin) {
    m_normalImage = Usable(std::move(normal));
    m_downImage = Usable(std::move(down));
    m_overImage = Usable(std::move(over));
    m_disabledImage = Usable(std::move(disabled));
    m_focusImage = Usable(std::move(focus));
    m_maskImage = Usable(std::move(mask));
    // Keeps the later cast to DrawMode within the three modes: 5 becomes 2, -1 becomes 0.
    m_drawMode = std::clamp<std::int16_t>(drawMode, 0, 2);
    m_border = border;
    m_margin = std::max<std::int16_t>(margin, 0);
    if (m_maskImage) ApplyMask();
    Invalidate();
}

void CxSkinButton::ApplyMask() {
    m_region = BuildMaskRegion(*m_maskImage);
    if (!m_view) return;
    m_view->SetShape(m_region);
    // Copy mode doesn't scale the picture, so the window takes the mask's size and keeps its
    // top-left corner.
    if (m_drawMode == 0) {
        const platform::Rect current = m_view->GetRect();
        m_view->SetRect(
            platform::Rect::FromSize(current.left, current.top, m_maskImage->width, m_maskImage->height));
    }
}

// Scans each row for runs of kept pixels, with exclusive right and bottom edges. Example: in a row
// of six where columns 0, 1 and 4 are magenta, the runs are {2, y, 4, y + 1} and {5, y, 6, y + 1}.
// A row that is all magenta adds nothing.
std::vector<platform::Rect> CxSkinButton::BuildMaskRegion(const Picture& mask) {
    std::vector<platform::Rect> region;
    if (!mask.IsValid()) return region;
    for (int y = 0; y < mask.height; ++y) {
        int x = 0;
        while (x < mask.width) {
            if ((mask.At(x, y) & kColorMask) == kMagenta) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < mask.width && (mask.At(x, y) & kColorMask) != kMagenta) ++x;
            region.push_back({start, y, x, y + 1});
        }
    }
    return region;
}

void CxSkinButton::SetLinkUrl(const std::string& url) {
    m_linkUrl = url;
    std::replace(m_linkUrl.begin(), m_linkUrl.end(), ';', '&');
}

bool CxSkinButton::SetToolTip(const std::string& text) {
    if (!m_view || !m_view->SetToolTip(text)) return false;
    m_toolTip = text;
    return true;
}

platform::Color CxSkinButton::SetCaptionColor(platform::Color color) {
    const platform::Color previous = m_captionColor;
    m_captionColor = color;
    return previous;
}

void CxSkinButton::SetCheck(bool check) {
    m_checked = check && m_checkKind != kPushKind;
    // Unchecking a radio button leaves the others alone, so a group can end up with none checked.
    if (m_checkKind == kRadioKind && check) UncheckGroup();
    Invalidate();
}

void CxSkinButton::SetGroup(std::shared_ptr<SkinButtonGroup> group) {
    // Leaves the old group first: a button belongs to one group at a time, and the destructor
    // removes it from the current one alone.
    if (m_group) m_group->Remove(this);
    m_group = std::move(group);
    if (m_group) m_group->Add(this);
}

// Tells the other members, starting after this one and going round, as a
// dialog's group walk does. Posting keeps a member's own handlers out of this
// call; a member whose window has gone gets nothing.
void CxSkinButton::UncheckGroup() {
    if (!m_group) return;
    const std::vector<CxSkinButton*>& members = m_group->Members();
    const auto self = std::find(members.begin(), members.end(), this);
    if (self == members.end()) return;
    const std::size_t count = members.size();
    const std::size_t start = static_cast<std::size_t>(self - members.begin());
    // Example: with four members and this one at index 2, steps 1 to 3 visit indexes 3, 0 and 1.
    // Starting at 1 and stopping before count leaves this button out.
    for (std::size_t step = 1; step < count; ++step) {
        const CxSkinButton* other = members[(start + step) % count];
        if (other->m_view) m_platform.GetUi().PostWindowMessage(other->m_view->Id(), kUncheckMessage, 0);
    }
}

void CxSkinButton::OnPostedMessage(unsigned message, std::uintptr_t) {
    // A member that is already unchecked skips the repaint.
    if (message != kUncheckMessage || !m_checked) return;
    m_checked = false;
    Invalidate();
}

void CxSkinButton::OnMouse(const platform::MouseEvent& event) {
    if (!m_view) return;
    const bool left = event.button == platform::MouseButton::Left;
    switch (event.action) {
        case platform::MouseAction::Down:
        case platform::MouseAction::DoubleClick:  // a double click is a second press
            if (left) OnLeftButtonDown();
            break;
        case platform::MouseAction::Move:
            OnMouseMove();
            break;
        case platform::MouseAction::Up:
            if (left) OnLeftButtonUp(event.point);
            break;
        case platform::MouseAction::Leave:
            OnMouseLeave();
            break;
    }
}

void CxSkinButton::OnLeftButtonDown() {
    if (!m_view->IsEnabled()) return;
    // Hover is dropped for the length of the press; the first move after the release sets it again
    // if the pointer is still over the button.
    m_hover = false;
    // With the capture held, moves and the release reach this button even when the pointer is
    // elsewhere.
    m_view->SetCapture(true);
    m_pushed = true;
    m_mouseDown = true;
    Invalidate();
}

void CxSkinButton::OnMouseMove() {
    if (m_mouseDown && m_view->HasCapture()) {
        // Dragged off the button the pushed look goes; back on it returns.
        const bool pressed = m_view->IsUnderPointer();
        if (pressed != m_pushed) {
            m_pushed = pressed;
            Invalidate();
        }
    } else if (!m_hover && m_view->IsUnderPointer()) {
        m_hover = true;
        Invalidate();
    }
}

void CxSkinButton::OnLeftButtonUp(platform::Point point) {
    // Toggled before the click is reported, so the parent's handler reads the new state from
    // GetCheck.
    if (m_view->IsUnderPointer()) ToggleByKind();
    m_mouseDown = false;
    if (!m_view->HasCapture()) return;
    m_view->SetCapture(false);
    // Worked out before m_pushed is cleared. A press dragged off the button and released there is
    // no click.
    const bool click = m_pushed && ClientRect().Contains(point);
    m_pushed = false;
    Invalidate();
    // Must stay the last statement, since the button may be gone when it returns.
    if (click) OnClicked();
}

void CxSkinButton::OnMouseLeave() {
    if (!m_hover) return;
    m_hover = false;
    Invalidate();
}

// The parent's handler comes last: it may destroy this button.
void CxSkinButton::OnClicked() {
    if (m_view->HasCapture()) m_view->SetCapture(false);
    m_mouseDown = false;
    // The address is opened first, because after NotifyClicked the members may no longer exist.
    if (!m_linkUrl.empty()) m_platform.GetSystem().ShellOpen(m_linkUrl);
    m_view->NotifyClicked();
}

void CxSkinButton::ToggleByKind() {
    if (m_checkKind == kCheckBoxKind) SetCheck(!m_checked);
    // A radio button is set, not flipped: choosing a checked one again leaves it checked.
    if (m_checkKind == kRadioKind) SetCheck(true);
}

void CxSkinButton::OnKeyDown(const platform::KeyEvent& key) {
    // Does nothing for a push button, as ToggleByKind acts on the other two kinds alone.
    if (key.key == platform::Key::kSpace) ToggleByKind();
}

void CxSkinButton::OnFocusGained() {
    m_focused = true;
    Invalidate();
}

void CxSkinButton::OnFocusLost() {
    m_focused = false;
    // Losing the focus abandons a press in progress: with the capture gone, a later release
    // returns before it can report a click.
    if (m_view && m_view->HasCapture()) {
        m_view->SetCapture(false);
        m_mouseDown = false;
        m_pushed = false;
    }
    Invalidate();
}

void CxSkinButton::Invalidate() {
    if (m_view) m_view->Invalidate();
}

platform::Rect CxSkinButton::ClientRect() const {
    // The view's rectangle carries its position; painting and hit tests need one that starts at
    // (0, 0). Callers must have checked m_view.
    const platform::Rect bounds = m_view->GetRect();
    return platform::Rect::FromSize(0, 0, bounds.Width(), bounds.Height());
}

platform::Color CxSkinButton::CaptionColor(platform::Canvas& canvas) const {
    return m_captionColor == kSystemCaptionColor ? canvas.GetSystemColor(platform::SystemColor::ButtonText)
                                                 : m_captionColor;
}

void CxSkinButton::OnPaint(platform::Canvas& canvas) {
    if (!m_view) return;
    // A press whose pointer left or came back without a move event: fix the
    // pushed look first; the repaint it asks for draws it.
    if (m_mouseDown && m_view->HasCapture() && m_view->IsUnderPointer() != m_pushed) {
        m_pushed = !m_pushed;
        Invalidate();
        return;
    }
    const platform::Rect r = ClientRect();
    // Example: a button 100 wide with margin 4 has its caption between x = 6 and x = 94.
    platform::Rect caption{r.left + m_margin + 2, r.top, r.right - m_margin - 2, r.bottom};

    if (!m_view->IsEnabled()) {
        DrawImageOrFace(canvas, m_disabledImage ? m_disabledImage.get() : m_normalImage.get(), r);
        if (m_border) canvas.DrawEdge(r, true);
        // Two passes give the engraved look of disabled text: the highlight colour in place, then
        // grey one pixel up and to the left over it.
        DrawCaption(canvas, caption, canvas.GetSystemColor(platform::SystemColor::ButtonHighlight));
        DrawCaption(canvas, Offset(caption, -1, -1), canvas.GetSystemColor(platform::SystemColor::GrayText));
        return;
    }
    if (m_pushed || m_checked) {
        // Without a down picture the plain button face is drawn, not the normal picture. The
        // caption moves by one pixel to look pressed.
        DrawImageOrFace(canvas, m_downImage.get(), r);
        caption = Offset(caption, 1, 1);
        if (m_border) canvas.DrawEdge(r, false);
    } else {
        const Picture* image = m_normalImage.get();
        // Hover wins over focus, and both need a normal picture: without one the button face is
        // drawn even if the others exist.
        if (image && m_hover && m_overImage) image = m_overImage.get();
        else if (image && m_focused && m_focusImage) image = m_focusImage.get();
        DrawImageOrFace(canvas, image, r);
        if (m_border) canvas.DrawEdge(r, true);
    }
    // With a margin of 0 the focus rectangle is left out.
    if (m_focused && m_margin > 0) {
        canvas.DrawFocusRect({r.left + m_margin, r.top + m_margin, r.right - m_margin, r.bottom - m_margin});
    }
    DrawCaption(canvas, caption, CaptionColor(canvas));
}

void CxSkinButton::DrawImageOrFace(platform::Canvas& canvas, const Picture* image, const platform::Rect& rect) const {
    if (image) {
        DrawImage(canvas, *image, rect);
    } else {
        canvas.FillSystemColor(rect, platform::SystemColor::ButtonFace);
    }
}

void CxSkinButton::DrawImage(platform::Canvas& canvas, const Picture& image, const platform::Rect& rect) const {
    const auto mode = static_cast<platform::DrawMode>(m_drawMode);
    // The mask isn't applied to tiled pictures, and an empty rectangle skips it because
    // MaskedPicture needs a positive size.
    if (!m_maskImage || mode == platform::DrawMode::Tile || rect.Width() <= 0 || rect.Height() <= 0) {
        canvas.DrawPicture(image, rect, mode);
        return;
    }
    const bool stretch = mode == platform::DrawMode::Stretch;
    // The masked picture is already built at the rectangle's size, so the mode has been applied
    // before blending.
    canvas.BlendPicture(MaskedPicture(image, *m_maskImage, rect.Width(), rect.Height(), stretch), rect);
}

void CxSkinButton::DrawCaption(platform::Canvas& canvas, const platform::Rect& rect, platform::Color color) const {
    const std::string text = m_view->GetText();
    if (text.empty()) return;
    using namespace platform::TextFormat;
    canvas.DrawText(text, rect, color, kCenter | kVCenter | kSingleLine);
}
