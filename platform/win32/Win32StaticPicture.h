#pragma once

#include "base/Picture.h"
#include "platform/Ui.h"
#include "platform/win32/NativeWindow.h"

namespace platform::win32 {

// A child showing a picture 1:1, blended by its alpha over what the parent
// paints beneath it (the logo over the frame).
class Win32StaticPicture : public NativeWindow<platform::Window, BaseWindow> {
public:
    Win32StaticPicture(Win32Ui& ui, const Picture& picture) : NativeWindow(ui), m_picture(picture) {}
    bool Create(const platform::ChildSpec& spec, HWND parent);

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint(HDC dc);
    Picture m_picture;
};

}  // namespace platform::win32
