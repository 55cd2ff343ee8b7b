#include "update/ReplacementScript.h"

namespace {

// Inside double quotes cmd takes blanks, "&", "^", "(" and ")" literally, and "!"
// too while delayed expansion is off (its default). "%" would still expand, so it
// is doubled. A double quote would end the quoting and control characters would
// break the line: such paths are refused.
bool QuoteForBatch(const std::string& text, bool doubleBackslashes, std::string& quoted) {
    quoted = "\"";
    for (const char c : text) {
        if (c == '"' || static_cast<unsigned char>(c) < 0x20) return false;
        if (c == '\\' && doubleBackslashes) quoted += "\\\\";
        else if (c == '%') quoted += "%%";
        else quoted += c;
    }
    quoted += '"';
    return true;
}

bool QuotePath(const std::string& path, std::string& quoted) { return QuoteForBatch(path, true, quoted); }

std::string FileNameOf(const std::string& path) {
    const std::string::size_type slash = path.find_last_of('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Inside single quotes sh takes every byte literally except the closing quote,
// which is written as quote, backslash-quote, quote. Control characters (line
// breaks above all) are refused: a script line must stay one line.
bool SingleQuote(const std::string& text, std::string& quoted) {
    quoted = "'";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) return false;
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    quoted += '\'';
    return true;
}

// Absolute, so that no path can be read as an option of mv or chmod.
bool QuoteAbsolutePath(const std::string& path, std::string& quoted) {
    return !path.empty() && path[0] == '/' && SingleQuote(path, quoted);
}

bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

bool BuildReplacementShellScript(const std::string& programPath, const std::string& downloadedPath,
                                 const std::string& backupName, std::string& script,
                                 const ReplacementRestart& restart) {
    std::string program, downloaded, backup, argument;
    if (!IsPlainFileName(backupName) || !QuoteAbsolutePath(programPath, program) ||
        !QuoteAbsolutePath(downloadedPath, downloaded) ||
        !QuoteAbsolutePath(programPath.substr(0, programPath.rfind('/') + 1) + backupName, backup) ||
        !SingleQuote(restart.argument, argument)) {
        return false;
    }
    script = "#!/bin/sh\n";
    script += "sleep 1\n";
    // A download is written without the execute bit.
    script += "chmod +x " + downloaded + "\n";
    script += "mv -f " + program + " " + backup + "\n";
    script += "mv -f " + downloaded + " " + program + "\n";
    if (restart.start) script += "exec " + program + (restart.argument.empty() ? "" : " " + argument) + "\n";
    return true;
}

bool BuildReplacementBatch(const std::string& programPath, const std::string& downloadedPath,
                           std::string& batch, const ReplacementRestart& restart) {
    std::string program, downloaded, programName, argument;
    if (programPath.empty() || downloadedPath.empty() || !QuotePath(programPath, program) ||
        !QuotePath(downloadedPath, downloaded) || !QuotePath(FileNameOf(programPath), programName) ||
        !QuoteForBatch(restart.argument, false, argument)) {
        return false;
    }
    batch = "@ping 127.0.0.1 -n 2 -w 1000 > nul \r\n";
    batch += "rename " + program + " \"" + kBackupExecutableName + "\"\r\n";
    batch += "rename  " + downloaded + " " + programName + "\r\n";
    if (restart.start) batch += program + (restart.argument.empty() ? "" : " " + argument) + "\r\n";
    return true;
}
