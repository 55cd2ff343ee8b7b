#include "support/HeadlessChromium.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

bool HaveChromium() { return std::system("command -v chromium >/dev/null 2>&1") == 0; }

std::string HeadlessChromiumDom(const std::string& url, const std::string& profileDir) {
    // Chromium's sandbox refuses to start as root, and only there.
    const std::string sandbox = geteuid() == 0 ? " --no-sandbox" : "";
    return CommandOutput("timeout 60 chromium --headless --disable-gpu --no-first-run" + sandbox +
                         " --virtual-time-budget=5000 --user-data-dir=" + ShellQuoted(profileDir) +
                         " --dump-dom " + ShellQuoted(url) + " 2>/dev/null");
}

std::string CommandOutput(const std::string& command) {
    std::string output;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return output;
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0;) output.append(buffer.data(), n);
    return output;
}

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
