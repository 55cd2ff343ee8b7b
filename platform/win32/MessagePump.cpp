#include "platform/win32/MessagePump.h"

#include "platform/win32/Win32Api.h"

namespace platform::win32 {

namespace {

constexpr UINT kQueued = PM_QS_SENDMESSAGE | PM_QS_POSTMESSAGE | PM_QS_PAINT;
constexpr DWORD kWakeOn = QS_SENDMESSAGE | QS_POSTMESSAGE | QS_PAINT | QS_TIMER | QS_HOTKEY;

}  // namespace

bool PumpMessagesUntil(const std::function<bool()>& done, int timeoutMs) {
    const DWORD start = ::GetTickCount();
    const DWORD limit = timeoutMs > 0 ? static_cast<DWORD>(timeoutMs) : 0;
    while (!done()) {
        const DWORD elapsed = ::GetTickCount() - start;
        if (elapsed >= limit) return false;
        MSG message;
        if (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | kQueued)) {
            if (message.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(message.wParam));
                return false;
            }
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
            continue;
        }
        ::MsgWaitForMultipleObjectsEx(0, nullptr, limit - elapsed, kWakeOn, 0);
    }
    return true;
}

}  // namespace platform::win32
