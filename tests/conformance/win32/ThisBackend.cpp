#include "ThisBackend.h"

#include "platform/win32/BaseWindow.h"

namespace conformance {

// The key message the system queues for the focused window.
void ThisBackend::PressKey(platform::Window& focus, int key) {
    focus.SetFocus();
    auto* window = dynamic_cast<platform::win32::BaseWindow*>(&focus);
    if (window && window->Hwnd()) ::PostMessageW(window->Hwnd(), WM_KEYDOWN, static_cast<WPARAM>(key), 1);
}

}  // namespace conformance
