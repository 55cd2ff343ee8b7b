#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Picture.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "toolkit/SkinButtonGroup.h"

// The image button of every window: one picture per state (normal, pressed,
// hover, disabled, focused), an optional caption over it, an optional tooltip,
// check-box or radio behaviour from its style, and an optional address the
// shell opens on a click. The parent receives clicks as OnCommand(control id).
class CxSkinButton : public platform::WindowEvents {
public:
    // Window style bits as Windows defines them; Create reads them.
    static constexpr unsigned kStyleChild = 0x40000000;
    static constexpr unsigned kStyleVisible = 0x10000000;
    static constexpr unsigned kStyleDisabled = 0x08000000;
    static constexpr unsigned kStyleAutoCheckBox = 0x3;
    static constexpr unsigned kStyleAutoRadioButton = 0x9;
    // Posted by a radio button being checked to the others of its group.
    static constexpr unsigned kUncheckMessage = 0x0500;
    // Caption colour meaning "the system's button text colour".
    static constexpr platform::Color kSystemCaptionColor = 0xFFFFFFFF;

    explicit CxSkinButton(platform::Platform& platform);
    CxSkinButton(const CxSkinButton&) = delete;
    CxSkinButton& operator=(const CxSkinButton&) = delete;
    ~CxSkinButton() override;

    // Creates the control in parent. The style decides the kind (both lowest
    // bits: check box; bits 0 and 3: radio button; else push button), whether it
    // starts visible (kStyleVisible) and disabled (kStyleDisabled).
    bool Create(platform::Window* parent, const platform::Rect& rect, int controlId, unsigned style,
                const std::string& caption);
    platform::CustomView* GetWindow() const { return m_view.get(); }

    // Takes the pictures (null or empty: absent). A missing disabled picture
    // shows the normal one. drawMode: 0 copy 1:1, 1 stretch, 2 tile. A mask
    // shapes the button: its magenta pixels are cut away, its white pixels keep
    // the background when the button paints.
    void SetStateImages(std::unique_ptr<Picture> normal, std::unique_ptr<Picture> down,
                        std::unique_ptr<Picture> over, std::unique_ptr<Picture> disabled,
                        std::unique_ptr<Picture> focus, std::unique_ptr<Picture> mask, std::int16_t drawMode,
                        std::int16_t border, std::int16_t margin);
    // Every ";" becomes "&" (skin files cannot hold "&" in a value).
    void SetLinkUrl(const std::string& url);
    const std::string& GetLinkUrl() const { return m_linkUrl; }
    // False when the tooltip cannot be made; the next call tries again.
    bool SetToolTip(const std::string& text);
    // Returns the previous colour.
    platform::Color SetCaptionColor(platform::Color color);
    void SetButtonType(std::uint8_t type) { m_buttonType = type; }
    std::uint8_t GetButtonType() const { return m_buttonType; }
    void SetRecordIndex(std::int32_t index) { m_recordIndex = index; }
    std::int32_t GetRecordIndex() const { return m_recordIndex; }

    // Push buttons are never checked; checking a radio button unchecks the
    // others of its group.
    void SetCheck(bool check);
    bool GetCheck() const { return m_checked; }
    // Joins a radio group shared with other buttons (null: none).
    void SetGroup(std::shared_ptr<SkinButtonGroup> group);

    // The pixels of a mask that belong to the button: one rectangle per run of
    // non-magenta pixels of each row.
    static std::vector<platform::Rect> BuildMaskRegion(const Picture& mask);

    void OnPaint(platform::Canvas& canvas) override;
    void OnMouse(const platform::MouseEvent& event) override;
    void OnKeyDown(const platform::KeyEvent& key) override;
    void OnFocusGained() override;
    void OnFocusLost() override;
    void OnPostedMessage(unsigned message, std::uintptr_t wParam) override;

private:
    static constexpr int kPushKind = 0;
    static constexpr int kCheckBoxKind = 2;
    static constexpr int kRadioKind = 4;

    void OnLeftButtonDown();
    void OnMouseMove();
    void OnLeftButtonUp(platform::Point point);
    void OnMouseLeave();
    void OnClicked();
    void ToggleByKind();
    void UncheckGroup();
    void Invalidate();
    platform::Rect ClientRect() const;
    platform::Color CaptionColor(platform::Canvas& canvas) const;
    void DrawImage(platform::Canvas& canvas, const Picture& image, const platform::Rect& rect) const;
    void DrawImageOrFace(platform::Canvas& canvas, const Picture* image, const platform::Rect& rect) const;
    void DrawCaption(platform::Canvas& canvas, const platform::Rect& rect, platform::Color color) const;
    void ApplyMask();

    platform::Platform& m_platform;
    std::string m_linkUrl;
    bool m_checked = false;
    int m_checkKind = kPushKind;
    bool m_hover = false;
    bool m_mouseDown = false;
    // The tooltip's text once the tooltip exists.
    std::optional<std::string> m_toolTip;
    std::unique_ptr<Picture> m_normalImage;
    std::unique_ptr<Picture> m_downImage;
    std::unique_ptr<Picture> m_disabledImage;  // null: the normal image
    std::unique_ptr<Picture> m_maskImage;
    std::unique_ptr<Picture> m_overImage;
    std::unique_ptr<Picture> m_focusImage;
    std::int16_t m_margin = 0;
    platform::Color m_captionColor = kSystemCaptionColor;
    std::vector<platform::Rect> m_region;
    std::int16_t m_border = 0;
    std::uint8_t m_buttonType = 0;
    std::int16_t m_drawMode = 1;
    std::int32_t m_recordIndex = -1;
    // The pushed look (pressed with the pointer over the button) and the focus.
    bool m_pushed = false;
    bool m_focused = false;
    std::shared_ptr<SkinButtonGroup> m_group;
    std::unique_ptr<platform::CustomView> m_view;
};
