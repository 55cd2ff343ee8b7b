#pragma once

#include <functional>

namespace platform::win32 {

// Dispatches what is sent and posted to this thread (the web engine's
// answers, timers, the Ui's posted messages) until done() holds or timeoutMs
// has passed (false then). Keys and clicks wait for the loop proper, so no
// input acts while a caller waits. done() is asked again after each message:
// whatever it reads must outlive the wait. A WM_QUIT met on the way is posted
// again for the loop proper.
bool PumpMessagesUntil(const std::function<bool()>& done, int timeoutMs);

}  // namespace platform::win32
