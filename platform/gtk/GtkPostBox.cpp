/*
 * Passes messages through a locked queue to the main loop. At most one idle call is pending: Post
 * schedules it when there is none, and DeliverNext arranges its successor before it delivers.
 */
#include "platform/gtk/GtkPostBox.h"

namespace platform::gtk {

void GtkPostBox::Post(WindowId window, unsigned message, std::uintptr_t wParam) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed) return;
    m_queue.push_back({window, message, wParam});
    if (!m_scheduled) ScheduleLocked();
}

void GtkPostBox::Close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = true;
    m_queue.clear();
}

void GtkPostBox::ScheduleLocked() {
    m_scheduled = true;
    // The idle call holds the box, so it outlives its owner if need be.
    g_idle_add_full(G_PRIORITY_DEFAULT, DeliverNext, new std::shared_ptr<GtkPostBox>(shared_from_this()), Release);
}

gboolean GtkPostBox::DeliverNext(gpointer data) {
    GtkPostBox& box = **static_cast<std::shared_ptr<GtkPostBox>*>(data);
    Message next{};
    {
        std::lock_guard<std::mutex> lock(box.m_mutex);
        box.m_scheduled = false;
        // A call scheduled before Close still arrives, but finds the box closed and delivers
        // nothing.
        if (box.m_closed || box.m_queue.empty()) return G_SOURCE_REMOVE;
        next = box.m_queue.front();
        box.m_queue.pop_front();
        if (!box.m_queue.empty()) box.ScheduleLocked();
    }
    // Runs outside the lock, because a handler may call Post or Close, which take the same
    // non-recursive mutex.
    box.m_deliver(next.window, next.message, next.wParam);
    return G_SOURCE_REMOVE;
}

void GtkPostBox::Release(gpointer data) { delete static_cast<std::shared_ptr<GtkPostBox>*>(data); }

}  // namespace platform::gtk
