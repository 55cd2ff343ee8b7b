#include "update/PendingUpdate.h"

#include "update/Replacement.h"

PendingUpdate::Offered PendingUpdate::Offer(const std::string& path, std::unique_ptr<platform::FileLock> lock) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_ending) return Offered::Refused;
    m_path = path;
    m_lock = std::move(lock);
    // The game window waits for this swap to end the process: the player sees
    // no more than the launcher starting again.
    if (!m_gameStarted && !Swap({})) return Offered::ScriptFailed;
    return Offered::Waiting;
}

void PendingUpdate::GameStarting() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_gameStarted = true;
}

void PendingUpdate::SwapAsProgramEnds(const ReplacementRestart& restart) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_ending = true;
    if (m_lock) Swap(restart);
}

bool PendingUpdate::Swap(const ReplacementRestart& restart) {
    // The path must still name the file whose bytes were checked.
    if (!m_lock || !m_lock->IsAt(m_path)) return false;
    if (RunReplacement(m_path, m_platform, restart)) return true;
    // Not reached when the swap started: the process has ended. The download
    // stays for a later look; it is no longer held.
    m_lock.reset();
    return false;
}
