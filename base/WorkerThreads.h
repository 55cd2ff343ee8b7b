#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Worker threads owned by the object that started them: Stop() asks them to
// end (StopRequested turns true) and joins them, so no worker outlives what it
// was handed. A backend's System holds one and stops it before its Platform goes.
class WorkerThreads {
public:
    WorkerThreads() = default;
    ~WorkerThreads() { Stop(); }
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // false: stopping already, or no thread could be made. Any thread.
    bool Start(std::function<void()> work);
    // Any thread; workers look at it between steps.
    bool StopRequested() const { return m_stopping.load(); }
    // Sets the flag and joins every worker. Not from a worker.
    void Stop();

private:
    std::mutex m_mutex;
    std::vector<std::thread> m_threads;
    std::atomic<bool> m_stopping{false};
};
