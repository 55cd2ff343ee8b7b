/*
 * Creates a layered popup and sets its colour key straight after, since a layered window stays
 * undrawn until its attributes are set.
 */
#include "platform/win32/Win32ColorKeyedWindow.h"

#include "platform/win32/User32Functions.h"
#include "platform/win32/Win32Ui.h"

namespace platform::win32 {

bool Win32ColorKeyedWindow::Create(const platform::TopLevelSpec& spec, platform::Color keyColor) {
    CreateArgs args;
    args.style = WS_POPUP | WS_CLIPCHILDREN | (spec.visible ? WS_VISIBLE : 0);
    args.exStyle = WS_EX_LAYERED;
    args.rect = spec.rect;
    args.parent = m_ui.HwndOf(spec.owner);
    if (!CreateNative(args)) return false;
    // With LWA_COLORKEY as the only flag, the alpha of 255 has no effect.
    CallSetLayeredWindowAttributes(Hwnd(), keyColor, 255, LWA_COLORKEY);
    return true;
}

}  // namespace platform::win32
