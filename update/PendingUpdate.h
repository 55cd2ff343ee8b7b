#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/Platform.h"
#include "update/ReplacementScript.h"

// A verified update between its check and the swap, so that an update never
// ends a running game. While the launcher is the only window the swap runs as
// soon as the download is verified; once the game window opens, the download
// waits, held by its lock, until the program ends by itself.
// The update thread calls Offer; the UI thread calls the rest. The swap ends
// the process on whichever thread runs it.
class PendingUpdate {
public:
    enum class Offered {
        Waiting,       // kept until the program ends
        Refused,       // the program is already ending: nothing kept
        ScriptFailed,  // the swap could not start; the download stays on disk
    };

    explicit PendingUpdate(platform::Platform& platform) : m_platform(platform) {}
    PendingUpdate(const PendingUpdate&) = delete;
    PendingUpdate& operator=(const PendingUpdate&) = delete;

    // Update thread: the verified download at path, held by lock. Swaps at once
    // (ending the process and starting the new build) unless the game window
    // has opened or the program is ending.
    Offered Offer(const std::string& path, std::unique_ptr<platform::FileLock> lock);

    // UI thread: the game window is about to open.
    void GameStarting();

    // UI thread, as the program ends by itself: swaps a waiting download in,
    // ending the process; its script starts the program again as restart says.
    // Returns when nothing waits or the swap cannot run; from then on offers
    // are refused.
    void SwapAsProgramEnds(const ReplacementRestart& restart);

private:
    // Called with m_mutex held.
    bool Swap(const ReplacementRestart& restart);

    platform::Platform& m_platform;
    std::mutex m_mutex;
    bool m_gameStarted = false;
    bool m_ending = false;
    std::string m_path;
    std::unique_ptr<platform::FileLock> m_lock;
};
