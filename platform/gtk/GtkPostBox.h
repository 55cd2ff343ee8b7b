#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include <glib.h>

#include "platform/Window.h"

namespace platform::gtk {

// Carries messages posted from any thread to the user-interface thread (the
// default GLib main context), in the order they were posted. Each message is
// delivered from its own idle call, so a nested loop run by one message's
// handler delivers those behind it, as a modal loop does on Windows.
class GtkPostBox : public std::enable_shared_from_this<GtkPostBox> {
public:
    using Deliver = std::function<void(WindowId, unsigned, std::uintptr_t)>;

    explicit GtkPostBox(Deliver deliver) : m_deliver(std::move(deliver)) {}
    // Any thread.
    void Post(WindowId window, unsigned message, std::uintptr_t wParam);
    // User-interface thread: nothing more is delivered.
    void Close();

private:
    struct Message {
        WindowId window;
        unsigned message;
        std::uintptr_t wParam;
    };
    void ScheduleLocked();
    static gboolean DeliverNext(gpointer box);
    static void Release(gpointer box);

    std::mutex m_mutex;
    std::deque<Message> m_queue;
    bool m_scheduled = false;
    bool m_closed = false;
    Deliver m_deliver;
};

}  // namespace platform::gtk
