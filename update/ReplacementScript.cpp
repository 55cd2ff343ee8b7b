#include "update/ReplacementScript.h"

namespace {

// Inside double quotes cmd takes blanks, "&", "^", "(" and ")" literally, and "!"
// too while delayed expansion is off (its default). "%" would still expand, so it
// is doubled. A double quote would end the quoting and control characters would
// break the line: such paths are refused.
bool QuotePath(const std::string& path, std::string& quoted) {
    quoted = "\"";
    for (const char c : path) {
        if (c == '"' || static_cast<unsigned char>(c) < 0x20) return false;
        if (c == '\\') quoted += "\\\\";
        else if (c == '%') quoted += "%%";
        else quoted += c;
    }
    quoted += '"';
    return true;
}

std::string FileNameOf(const std::string& path) {
    const std::string::size_type slash = path.find_last_of('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool BuildReplacementBatch(const std::string& programPath, const std::string& downloadedPath,
                           std::string& batch) {
    std::string program, downloaded, programName;
    if (programPath.empty() || downloadedPath.empty() || !QuotePath(programPath, program) ||
        !QuotePath(downloadedPath, downloaded) || !QuotePath(FileNameOf(programPath), programName)) {
        return false;
    }
    batch = "@ping 127.0.0.1 -n 2 -w 1000 > nul \r\n";
    batch += "rename " + program + " \"" + kBackupExecutableName + "\"\r\n";
    batch += "rename  " + downloaded + " " + programName + "\r\n";
    batch += program + "\r\n";
    return true;
}
