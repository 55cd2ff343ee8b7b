#include "update/Replacement.h"

#include <memory>

#include "base/Log.h"
#include "base/Paths.h"

namespace {

// The script's first rename cannot replace a backup left by an earlier update
// (start-up only clears the current directory's): without this the update would
// never take and would run again at every start.
bool ClearStaleBackup(platform::FileSystem& files, const std::string& backupPath, const std::string& programPath) {
    if (backupPath == programPath) return false;  // the script would move the program onto itself
    return !files.Exists(backupPath) || files.Delete(backupPath);
}

// Whatever has the script's name (a stale script, or a link someone planted) is
// removed, not written through; the script is then made exclusively.
bool WriteScript(platform::FileSystem& files, const std::string& path, const std::string& text) {
    files.Delete(path);
    std::unique_ptr<platform::OutputFile> file = files.CreateNew(path);
    if (!file) return false;
    if (file->Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) return true;
    file.reset();
    files.Delete(path);
    return false;
}

}  // namespace

bool RunReplacement(const std::string& downloadedPath, platform::Platform& platform,
                    const ReplacementRestart& restart) {
    platform::FileSystem& files = platform.GetFiles();
    platform::System& system = platform.GetSystem();
    const platform::ReplacementStyle style = system.Replacement();
    const bool batch = style.script == platform::ReplacementStyle::Script::Batch;
    const char separator = files.Separator();
    const std::string programPath = system.ModulePath();
    const std::string programFolder = FolderOf(programPath, separator);

    // Batch file names compare without regard to letter case, like Windows' own.
    if (!SameFolder(programFolder, FolderOf(downloadedPath, separator), batch)) return false;

    std::string text;
    const bool built = batch ? BuildReplacementBatch(programPath, downloadedPath, text, restart)
                             : BuildReplacementShellScript(programPath, downloadedPath, style.backupName, text, restart);
    // Beside the program, where start-up clears it, whatever the current directory.
    const std::string scriptPath = programFolder + separator + style.scriptName;
    if (!built || !ClearStaleBackup(files, programFolder + separator + style.backupName, programPath) ||
        !WriteScript(files, scriptPath, text)) {
        return false;
    }

    platform::ProcessSpec spec;
    spec.program = batch ? scriptPath : "/bin/sh";
    if (!batch) spec.arguments.push_back(scriptPath);
    spec.hidden = true;
    spec.idlePriority = true;
    // Whether it started or not, the program ends: nothing is gained by staying.
    LogLine("update", system.StartProcess(spec) ? "the new build replaces the program" :
                                                  "the replacement script did not start");
    system.ExitProcess(0);
    return false;  // not reached; the attribute on the virtual is not seen through the call
}
