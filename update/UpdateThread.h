#pragma once

#include <memory>

#include "platform/Platform.h"
#include "update/UpdateTask.h"

// The outcomes posted to the task's window, as message number; wParam is the task.
namespace UpdateOutcome {
inline constexpr unsigned kUpToDate = 0;
inline constexpr unsigned kVersionDownloadFailed = 10009;
inline constexpr unsigned kVersionFileUnreadable = 10010;
inline constexpr unsigned kExecutableRejected = 10011;  // not downloaded, or not signed by the trusted publisher
// Signed, but its own skin says it is not newer than the running build, or its
// skin cannot be read whole: deleted, nothing installed.
inline constexpr unsigned kNotANewerBuild = 10012;
inline constexpr unsigned kScriptNotWritten = 10013;
}  // namespace UpdateOutcome

// The characters of the version file's first line that count.
inline constexpr std::size_t kVersionLineLength = 126;

// The whole check: version file, comparison, download, signature, the
// download's own version, then the swap through the task's PendingUpdate (at
// once, without one). Posts one outcome, or nothing when the swap ended the
// process or waits for the game to end.
void UpdateThreadProc(const UpdateTask& task, platform::Platform& platform);

// Runs UpdateThreadProc on a worker thread, which keeps the task alive while it
// runs; the posted task pointer only identifies the task to its receiver.
bool StartUpdateThread(std::shared_ptr<const UpdateTask> task, platform::Platform& platform);
