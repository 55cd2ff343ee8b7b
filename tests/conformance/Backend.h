#pragma once

// What the boundary suite needs of a backend beyond the boundary itself: its
// Ui, a way to let it work until something has happened, a key as the system
// delivers it, and a page with script. Each backend folder here holds one
// ThisBackend that says how.

#include <functional>
#include <string>

#include "platform/Ui.h"

namespace conformance {

class Backend {
public:
    virtual ~Backend() = default;
    // Why the backend cannot run here at all (no display); empty when it can.
    virtual std::string WhyNotRunning() const { return std::string(); }
    virtual platform::Ui& Ui() = 0;
    // Lets the backend run until done() holds; a generous limit only guards
    // against a hang. Returns done().
    virtual bool RunUntil(const std::function<bool()>& done) = 0;
    // A key press while focus has the keyboard focus, as the system delivers it.
    virtual void PressKey(platform::Window& focus, int key) = 0;
    // Why this backend cannot load pages here; empty when it can.
    virtual std::string WhyNoPages() const { return std::string(); }
    // Loads a page whose script defines function, and returns its document
    // once loaded (kNoDocument on failure).
    virtual platform::DocumentId LoadPage(platform::WebView& view, const std::string& function) = 0;
    // Why this backend cannot run nested modal loops; empty when it can.
    virtual std::string WhyNoModalLoops() const { return std::string(); }
};

// Runs the Ui's own modal loop on a hidden window until done() holds or the
// limit passes: the loop every real backend offers, so the suite waits on
// events the way the client does.
bool RunModalUntil(platform::Ui& ui, const std::function<bool()>& done, int limitMs = 60000);

}  // namespace conformance
