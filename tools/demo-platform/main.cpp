// demo-platform: the local stand-in for the game platform that the demo skin
// points at. Serves on loopback until SIGINT or SIGTERM.
#include <signal.h>
#include <sys/stat.h>

#include <iostream>
#include <string>

#include "tools/demo-platform/DemoPlatform.h"

namespace {

const char* const kUsage =
    "usage: demo-platform [--port N] [--bind 127.0.0.1] [--update-dir DIR] [--version TEXT]\n"
    "                     [--user-name TEXT] [--sign-key TEXT] [--gm-silent] [--silent-services]\n"
    "                     [--quiet]\n"
    "  --port N          port to listen on (default 18765; 0 picks a free one)\n"
    "  --bind ADDRESS    loopback address to listen on (default 127.0.0.1; nothing else is accepted)\n"
    "  --update-dir DIR  files served under /update/ (version.txt, client, client.sig)\n"
    "  --version TEXT    /update/version.txt when DIR has none\n"
    "  --user-name TEXT  the name the user-name service answers (default 演示玩家)\n"
    "  --sign-key TEXT   the shared signing key (default demo-sign-key, as in the demo skin)\n"
    "  --gm-silent       the GM chat page does not call getGsName when it loads\n"
    "  --silent-services the signed services take each request and never answer it\n"
    "  --quiet           no start-up line and no request log\n";

// Digits only, at most five of them, so stoi sees no more than 99999 and cannot overflow. 70000
// gets that far and is turned down by the range test, with port already overwritten, so a caller
// must give up on false.
bool ParsePort(const std::string& text, int& port) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    port = std::stoi(text);
    return port <= 65535;
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The exit code 2 marks a bad command line, apart from the 1 main returns when it cannot listen.
int Fail(const std::string& message) {
    std::cerr << "demo-platform: " << message << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    DemoPlatformOptions options;
    int port = 18765;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Options without a value are tested before this flag is used, so --quiet may stand last.
        // The branches after the !hasValue test can read argv[++i] without a bounds check of their
        // own.
        const bool hasValue = i + 1 < argc;
        if (option == "--help" || option == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (option == "--quiet") {
            quiet = true;
        } else if (option == "--gm-silent") {
            options.gmNamesOnLoad = false;
        } else if (option == "--silent-services") {
            options.silentServices = true;
        } else if (!hasValue) {
            return Fail("unknown option or missing value: " + option);
        } else if (option == "--port") {
            // The increment steps over the value, so argv[i] in the message is the rejected text.
            if (!ParsePort(argv[++i], port)) return Fail(std::string("not a port: ") + argv[i]);
        } else if (option == "--bind") {
            options.bindAddress = argv[++i];
            if (!IsLoopbackAddress(options.bindAddress)) {
                return Fail("refusing to listen on " + options.bindAddress + ": loopback (127.x.x.x) only");
            }
        } else if (option == "--update-dir") {
            options.updateDir = argv[++i];
            if (!IsDirectory(options.updateDir)) return Fail("not a folder: " + options.updateDir);
        } else if (option == "--version") {
            options.versionText = argv[++i];
        } else if (option == "--user-name") {
            options.userName = argv[++i];
        } else if (option == "--sign-key") {
            options.signKey = argv[++i];
        } else {
            return Fail("unknown option: " + option);
        }
    }

    // Stop on these in an orderly way: they are waited for, never handled.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked before Start creates the serving thread, because a new thread inherits the mask of
    // its creator. With the signals open in that thread, SIGINT could end the process by its
    // default action instead of waking sigwait.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that hangs up in mid-reply then makes the write fail instead of killing the
    // process.
    signal(SIGPIPE, SIG_IGN);

    DemoPlatform::LogSink log;
    // With --quiet the sink stays an empty std::function. Otherwise endl flushes after the line,
    // so a log sent to a pipe stays up to date.
    if (!quiet) log = [](const std::string& line) { std::cout << line << std::endl; };
    DemoPlatform platform(options, log);
    if (!platform.Start(port)) {
        std::cerr << "demo-platform: cannot listen on " << options.bindAddress << ":" << port << "\n";
        return 1;
    }
    if (!quiet) std::cout << "demo-platform: serving " << platform.Origin() << "/login" << std::endl;

    int received = 0;
    // The main thread sleeps here while the platform serves; a signal that arrived since the mask
    // was set is still pending and is taken at once.
    sigwait(&stopSignals, &received);
    platform.Stop();
    return 0;
}
