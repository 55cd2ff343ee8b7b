/*
 * Waits for a condition by running a modal loop on a hidden window, which a repeating timer ends
 * once the condition holds or the time limit has passed.
 */
#include <chrono>

#include "Backend.h"

namespace conformance {

bool RunModalUntil(platform::Ui& ui, const std::function<bool()>& done, int limitMs) {
    if (done()) return true;
    platform::WindowEvents quiet;
    platform::TopLevelSpec spec;
    spec.rect = platform::Rect::FromSize(0, 0, 1, 1);
    spec.visible = false;
    auto pump = ui.CreatePopupWindow(spec, quiet);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    const int timer = ui.StartTimer(5, [&] {
        if (done() || std::chrono::steady_clock::now() > limit) ui.EndModal(*pump);
    });
    ui.RunModal(*pump);
    // The timer's callback refers to this function's locals, so it must be stopped before they go.
    ui.StopTimer(timer);
    return done();
}

}  // namespace conformance
