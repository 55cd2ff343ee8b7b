/*
 * Runs a skin in a throwaway copy of the client. Trial::Run reads the skin, makes a temporary
 * folder, rewrites the platform address in a copy of the skin when another platform is asked for,
 * packs the client, starts the demo platform if it is needed, then starts the client and waits for
 * it and its restarts. The steps hand results on through Trial's members, so their order matters.
 * Child processes go through Start and Wait, and Trial's destructor stops the platform and deletes
 * the folder whether Run succeeds or fails.
 */
#include "tools/skinpack/SkinTrial.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>
#include <thread>
#include <vector>

#include "tools/skinpack/ClientSkin.h"
#include "tools/skinpack/ExecutableAppender.h"
#include "tools/skinpack/IniLine.h"
#include "tools/skinpack/KeyRecorder.h"
#include "tools/skinpack/PackageBuilder.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kDemoHost = "127.0.0.1";
constexpr int kDemoPort = 18765;

struct Origin {
    std::string scheme, host;
    int port = 0;
    // The port is spelled out even when it is the scheme's default: host "name" with http gives
    // "name:80".
    std::string HostPort() const { return host + ":" + std::to_string(port); }
    std::string Text() const { return scheme + "://" + HostPort(); }
};

// scheme://host[:port][/...]; the port defaults to the scheme's.
bool ParseOrigin(const std::string& address, Origin& origin) {
    const std::size_t colon = address.find("://");
    if (colon == std::string::npos) return false;
    origin.scheme = LowerAscii(address.substr(0, colon));
    if (origin.scheme != "http" && origin.scheme != "https") return false;
    const std::string rest = address.substr(colon + 3);
    const std::string hostPort = rest.substr(0, rest.find_first_of("/?#"));
    // Without a colon rfind gives npos, and substr then takes the whole text as the host.
    // "name:8080" gives port 8080, while "name:" or "name:abc" makes atoi return 0, which the
    // range check below refuses.
    const std::size_t portColon = hostPort.rfind(':');
    origin.host = hostPort.substr(0, portColon);
    origin.port = origin.scheme == "https" ? 443 : 80;
    if (portColon != std::string::npos) origin.port = std::atoi(hostPort.c_str() + portColon + 1);
    return !origin.host.empty() && origin.port > 0 && origin.port < 65536;
}

// How the address is written in the skin: with its port only when it names one.
std::string WrittenOrigin(const std::string& address) {
    // The address must contain "://", which the caller has established through ParseOrigin.
    // Searching from three characters further on keeps the separator's own slashes from ending the
    // match; with no path, end is npos and the whole address is returned. Letter case is kept,
    // unlike in Origin::scheme, because the result is compared with the raw file text.
    const std::size_t colon = address.find("://");
    const std::size_t end = address.find_first_of("/?#", colon + 3);
    return address.substr(0, end);
}

std::string ToolFolder() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path().string();
}

std::string DefaultClient() {
    // Relies on the build tree's layout: a tool in build/tools/skinpack finds build/client/client.
    return (fs::path(ToolFolder()) / ".." / ".." / "client" / "client").lexically_normal().string();
}

bool Listening(const std::string& host, int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // inet_pton takes numeric IPv4 only and resolves no names, so a host name gives false here.
    // The connection is a mere probe and is closed at once.
    const bool ok = inet_pton(AF_INET, host.c_str(), &address.sin_addr) == 1 &&
                    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

// Runs a program with its output going to logPath (or inherited when empty).
pid_t Start(const std::vector<std::string>& words, const std::string& folder, const std::string& logPath) {
    // The parent gets the child's pid, or -1 when fork fails. The child never returns: it leaves
    // by exec or by _exit, which skips the exit handlers and stdio buffers inherited from the
    // parent. Status 127 then means that the program could not be started.
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
    if (!logPath.empty()) {
        if (!std::freopen(logPath.c_str(), "a", stdout) || dup2(fileno(stdout), 2) < 0) _exit(127);
    }
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    // Searches PATH for a name without a slash, which is how "strip" is found.
    execvp(argv[0], argv.data());
    _exit(127);
}

int Wait(pid_t pid) {
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) < 0) return -1;
    // Folds death by a signal into one number as shells do: SIGTERM, 15, gives 143. A failed Start
    // passes its -1 through as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A restarted client is a new process of the same file, not our child.
bool AnyProcessRuns(const std::string& executable) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec)) {
        std::error_code ignored;
        // Entries that are no process, or whose link may not be read, yield an empty path and do
        // not match. The comparison is textual, so the caller must pass the path with its symbolic
        // links resolved.
        if (fs::read_symlink(entry.path() / "exe", ignored) == executable) return true;
    }
    return false;
}

// Replaces the platform's address in every value of cg.txt, and its host and
// port in "server" and "port". ASCII only is replaced, at character starts, so
// GBK texts stay whole.
std::string Repoint(const std::string& text, const std::string& written, const Origin& from, const Origin& to) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The full written address is tried before the bare host and port, so the scheme is
        // replaced along with the rest. Both patterns must be non-empty: an empty one would match
        // at each position without moving i, and the loop would not end. PrepareSkin ensures this
        // by parsing the address first.
        if (text.compare(i, written.size(), written) == 0) {
            out += to.Text();
            i += written.size();
        } else if (text.compare(i, from.HostPort().size(), from.HostPort()) == 0) {
            out += to.HostPort();
            i += from.HostPort().size();
        } else {
            // The second byte of a GBK character can equal an ASCII letter, for example 0x68, "h".
            // Copying lead and second byte together keeps a match from beginning inside a
            // character.
            const std::size_t step = (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) ? 2 : 1;
            out.append(text, i, step);
            i += step;
        }
    }
    std::string result;
    for (const IniLine& line : ScanIniLines(out)) {
        const std::string key = LowerAscii(line.key);
        // Whole values are compared, so a server or port that differs from the login page's stays.
        // from.port is filled in even when the address names none: an http login page without a
        // port matches "port = 80".
        if (LowerAscii(line.section) == "global" && key == "server" && line.value == from.host) {
            result += line.key + " = " + to.host + "\n";
        } else if (LowerAscii(line.section) == "global" && key == "port" && line.value == std::to_string(from.port)) {
            result += line.key + " = " + std::to_string(to.port) + "\n";
        } else {
            result += line.text + "\n";
        }
    }
    return result;
}

// Owns the temporary folder and the demo platform process for one run. Copying is deleted because
// two destructors would stop the same process and remove the same folder.
class Trial {
public:
    explicit Trial(const TrialOptions& options) : m_options(options) {}
    ~Trial() {
        // Zero means that no platform was started here and -1 that fork failed. Neither may reach
        // kill, where 0 addresses the tool's own process group and -1 every process it may signal.
        // The platform is stopped and reaped before its folder, which holds its log, is removed.
        if (m_platform > 0) {
            kill(m_platform, SIGTERM);
            Wait(m_platform);
        }
        std::error_code ignored;
        if (!m_folder.empty()) fs::remove_all(m_folder, ignored);
    }
    Trial(const Trial&) = delete;
    Trial& operator=(const Trial&) = delete;

    bool Run(int& status, std::string& error);

private:
    bool ReadSkin(std::string& error);
    bool MakeFolder(std::string& error);
    bool PrepareSkin(std::string& skinFolder, std::string& error);
    bool StartDemoPlatform(std::string& error);
    bool PackClient(const std::string& skinFolder, std::string& error);

    const TrialOptions m_options;
    std::string m_folder;
    std::string m_client;
    std::string m_loginAddress;
    std::string m_version;
    pid_t m_platform = 0;
};

bool Trial::ReadSkin(std::string& error) {
    ClientSkin skin;
    if (!skin.ReadAsClient(m_options.skinFolder)) {
        error = skin.Error();
        return false;
    }
    for (const LinkEntry& link : skin.Config().GetLinks()) {
        // The first link of type 4 with a non-empty url wins; later ones are ignored.
        if (link.type == 4 && m_loginAddress.empty()) m_loginAddress = link.url;
    }
    m_version = skin.Config().GetGlobals().version;
    return true;
}

bool Trial::MakeFolder(std::string& error) {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "skinpack-try-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name
    // afterwards. On failure m_folder stays empty and the destructor removes nothing.
    if (!mkdtemp(pattern.data())) {
        error = "cannot create a temporary folder";
        return false;
    }
    // The path a running copy's /proc entry shows.
    m_folder = fs::canonical(pattern, ec).string();
    if (ec) m_folder = pattern;
    for (const char* sub : {"user/config", "user/data", "user/cache", "user/Desktop"}) {
        fs::create_directories(fs::path(m_folder) / sub, ec);
    }
    // Sends the desktop folder into the temporary one for programs that follow the XDG user
    // directories. It is found through XDG_CONFIG_HOME, which Run sets to user/config.
    std::ofstream(m_folder + "/user/config/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"" << m_folder << "/user/Desktop\"\n";
    return true;
}

bool Trial::PrepareSkin(std::string& skinFolder, std::string& error) {
    skinFolder = m_options.skinFolder;
    // With no other platform wanted, the author's folder is packed as it stands and no copy is
    // made.
    if (m_options.platform.empty()) return true;
    Origin from, to;
    if (!ParseOrigin(m_options.platform, to)) {
        error = "--platform " + m_options.platform + " is not an http:// or https:// address";
        return false;
    }
    if (!ParseOrigin(m_loginAddress, from)) {
        error = "the skin has no login page (a [link] of type 4 with an http address) whose platform could be replaced";
        return false;
    }
    // The rewriting is done on a copy, so the author's cg.txt is not touched.
    skinFolder = m_folder + "/skin";
    std::error_code ec;
    fs::copy(m_options.skinFolder, skinFolder, fs::copy_options::recursive, ec);
    const std::string config = skinFolder + "/config/cg.txt";
    std::ifstream in(config, std::ios::binary);
    // Read to the end before the same file is opened for truncation below. Binary mode on both
    // sides passes the GBK bytes through unchanged.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::ofstream(config, std::ios::binary | std::ios::trunc) << Repoint(text, WrittenOrigin(m_loginAddress), from, to);
    if (ec) error = "cannot copy " + m_options.skinFolder + ": " + ec.message();
    return !ec;
}

bool Trial::StartDemoPlatform(std::string& error) {
    Origin login;
    if (!m_options.platform.empty() || !ParseOrigin(m_loginAddress, login)) return true;
    // Nothing to start when the login page lives elsewhere or something already answers on the
    // port. m_platform then stays 0, so a platform that was running before is left running.
    if (login.host != kDemoHost || login.port != kDemoPort || Listening(kDemoHost, kDemoPort)) return true;
    const std::string server = (fs::path(ToolFolder()) / ".." / "demo-platform" / "demo-platform").lexically_normal();
    const std::string log = m_folder + "/demo-platform.log";
    std::cerr << "skinpack: starting the demo platform on " << login.Text() << " (request log: " << log << ")\n";
    m_platform = Start({server, "--port", std::to_string(kDemoPort), "--version", m_version.empty() ? "1.0" : m_version},
                       "", log);
    // Waits up to 150 times 100 ms, about 15 seconds, for the port to accept connections.
    for (int i = 0; i < 150 && !Listening(kDemoHost, kDemoPort); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (Listening(kDemoHost, kDemoPort)) return true;
    error = "the demo platform (" + server + ") did not start; see " + log;
    return false;
}

bool Trial::PackClient(const std::string& skinFolder, std::string& error) {
    const std::string package = m_folder + "/skin.zip";
    const std::string plain = m_folder + "/client.plain";
    m_client = m_folder + "/client";
    if (!BuildPackage(skinFolder, package, error)) return false;
    // The build keeps its symbols after the image, where the package must go.
    const std::string source = m_options.client.empty() ? DefaultClient() : m_options.client;
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) {
        error = "no client at " + source + " (build the client target, or name one with --client)";
        return false;
    }
    // strip writes to a separate file and leaves the source client as it was. If it is not
    // installed or fails, Wait gives a non-zero value and the unstripped client is used.
    const bool stripped = Wait(Start({"strip", "-o", plain, source}, "", m_folder + "/strip.log")) == 0;
    return AppendPackage(stripped ? plain : source, package, m_client, error);
}

bool Trial::Run(int& status, std::string& error) {
    std::string skinFolder;
    // The chain stops at the first failure, whose reason is in error. The platform comes last, so
    // a skin that cannot be packed never starts it.
    if (!ReadSkin(error) || !MakeFolder(error) || !PrepareSkin(skinFolder, error) || !PackClient(skinFolder, error) ||
        !StartDemoPlatform(error)) {
        return false;
    }
    const std::string user = m_folder + "/user";
    // Set in the tool's own environment, so the client started below inherits them. The demo
    // platform is already running by now and does not.
    setenv("XDG_CONFIG_HOME", (user + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (user + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (user + "/cache").c_str(), 1);
    std::cerr << "skinpack: starting " << m_client << " (its settings stay in " << user << ")\n";
    const pid_t client = Start({m_client}, m_folder, "");
    if (client < 0) {
        error = "cannot start " + m_client;
        return false;
    }
    // Ctrl+C ends the client and the platform; the tool stays to clean up after them.
    signal(SIGINT, SIG_IGN);
    status = Wait(client);
    while (AnyProcessRuns(m_client)) std::this_thread::sleep_for(std::chrono::seconds(1));
    return true;
}
}  // namespace

bool TrySkin(const TrialOptions& options, int& status, std::string& error) {
    // The folder and the platform are cleaned up when trial goes out of scope, after the result is
    // known.
    Trial trial(options);
    return trial.Run(status, error);
}
