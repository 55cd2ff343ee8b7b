/*
 * Keeps the worker list and the change to stopping under one mutex, so a thread is either in the
 * list Stop joins or refused by Start.
 */
#include "base/WorkerThreads.h"

#include <system_error>
#include <utility>

bool WorkerThreads::Start(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopping) return false;
    try {
        m_threads.emplace_back(std::move(work));
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void WorkerThreads::Stop() {
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        threads.swap(m_threads);
    }
    // Joined outside the lock: a worker calling Start meanwhile gets false instead of a deadlock.
    for (std::thread& thread : threads) {
        if (thread.joinable()) thread.join();
    }
}
