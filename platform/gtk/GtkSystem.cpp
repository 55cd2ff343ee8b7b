/*
 * Provides the desktop, process and cache services of platform::System with GLib, POSIX calls and
 * WebKitGTK. Shortcuts and autostart entries share one format: the writers fill a GKeyFile and
 * hand it to SaveEntry, while reading goes through ResolveShortcut to FirstExecWord, which undoes
 * the quoting of QuoteExecArgument, so those two must change together. Clearing the web cache is
 * asynchronous underneath; ClearUrlCache turns it into a bounded wait by running the main context
 * itself, with a small heap record shared between the waiter and the completion. Failures come
 * back as false or an empty string, without a reason.
 */
#include "platform/gtk/GtkSystem.h"

#include <gio/gio.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/resource.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/gtk/GtkChildEnvironment.h"
#include "platform/gtk/GtkSignature.h"
#include "platform/gtk/GObjectOwner.h"

namespace platform::gtk {

namespace {

constexpr const char* kEntryGroup = "Desktop Entry";
constexpr std::size_t kMaxEntryBytes = 1024 * 1024;
constexpr int kCacheClearTimeoutMs = 10000;

struct KeyFileUnref {
    void operator()(GKeyFile* file) const { g_key_file_unref(file); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileUnref>;

// The name becomes one path component below a fixed folder, so a slash or a dot name, which would
// lead elsewhere, is refused. A NUL is refused because c_str() would end the path there and drop
// the extension appended after it.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string BaseNameWithoutExtension(const std::string& path) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is kept.
    std::string name = path.substr(path.rfind('/') + 1);
    const std::string::size_type dot = name.rfind('.');
    // A leading dot is part of the name: "/d/Game.desktop" gives "Game", but ".profile" stays
    // ".profile".
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

// Desktop entries are UTF-8; a file name in another encoding is shown as GLib
// would show it.
std::string DisplayName(const std::string& name) {
    return TakeText(g_filename_display_name(name.c_str()));
}

// The consistent mode replaces the file as a whole, so a crash leaves either the old entry or the
// new one, not a mixture.
bool SaveEntry(GKeyFile* entry, const std::string& path, int mode) {
    gsize length = 0;
    const GText text(g_key_file_to_data(entry, &length, nullptr));
    return text && g_file_set_contents_full(path.c_str(), text.get(), static_cast<gssize>(length),
                                            G_FILE_SET_CONTENTS_CONSISTENT, mode, nullptr);
}

// The Windows form of a program's command line, "path" alone, becomes the
// desktop form; anything else is written as it stands. A Linux path may hold
// quotes itself, so everything between the outer quotes is the path.
std::string ExecFromCommandLine(const std::string& commandLine) {
    // The length check keeps a lone quote character from counting as both the opening and the
    // closing one. Text that is not wrapped in quotes must already follow the Exec rules, since
    // its % signs and backslashes are not escaped here.
    if (commandLine.size() >= 2 && commandLine.front() == '"' && commandLine.back() == '"') {
        return GtkSystem::QuoteExecArgument(commandLine.substr(1, commandLine.size() - 2));
    }
    return commandLine;
}

// Runs in the child between fork and exec, where a lock held by another thread of the parent would
// never be released: keep it to plain system calls. The data pointer is only a flag, non-null for
// idle priority.
void ChildSetup(gpointer data) {
    setsid();
    if (data) setpriority(PRIO_PROCESS, 0, 19);
}

// Shared by the waiting caller and the completion; whoever comes last frees it.
struct CacheClear {
    bool done = false;
    // Set when the waiter gives up; from then on the completion owns the record.
    bool abandoned = false;
};

void OnCacheCleared(GObject* source, GAsyncResult* result, gpointer data) {
    // The result is dropped, so a failed clearing ends the wait just as a successful one does.
    webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, nullptr);
    auto* clear = static_cast<CacheClear*>(data);
    // Null when ClearCacheLater started the clearing: nobody waits and there is nothing to free.
    if (!clear) return;
    if (clear->abandoned) delete clear;
    else clear->done = true;
}

gboolean OnCacheClearTimeout(gpointer data) {
    *static_cast<bool*>(data) = true;
    // This destroys the timer source, which is why ClearUrlCache removes the timer only if it has
    // not fired.
    return G_SOURCE_REMOVE;
}

WebKitWebsiteDataManager* DefaultDataManager() {
    return webkit_web_context_get_website_data_manager(webkit_web_context_get_default());
}

// Only the caches: cookies and local storage are not touched.
constexpr WebKitWebsiteDataTypes kCacheTypes =
    static_cast<WebKitWebsiteDataTypes>(WEBKIT_WEBSITE_DATA_DISK_CACHE | WEBKIT_WEBSITE_DATA_MEMORY_CACHE);

gboolean ClearCacheLater(gpointer) {
    // A time span of 0 clears entries of every age.
    webkit_website_data_manager_clear(DefaultDataManager(), kCacheTypes, 0, nullptr, OnCacheCleared, nullptr);
    return G_SOURCE_REMOVE;
}

}  // namespace

GtkSystem::GtkSystem(std::string autostartFolder, std::string iconFolder)
    : m_autostartFolder(std::move(autostartFolder)), m_iconFolder(std::move(iconFolder)) {
    if (m_autostartFolder.empty()) {
        m_autostartFolder = TakeText(g_build_filename(g_get_user_config_dir(), "autostart", nullptr));
    }
}

// libsoup and GnuTLS need no process-wide start: each request sets up its own session.
bool GtkSystem::StartNetworking() { return true; }

std::string GtkSystem::ModulePath() {
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink adds no terminator and cuts a long path silently, so a result that fills the buffer
    // is treated as truncated.
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return {};
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::string GtkSystem::DesktopFolder() {
    const gchar* folder = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
    // GLib falls back to ~/Desktop, which many systems do not have.
    if (!folder || !g_file_test(folder, G_FILE_TEST_IS_DIR)) return {};
    return folder;
}

std::string GtkSystem::StateFolder(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return {};
    const std::string path = TakeText(g_build_filename(g_get_user_state_dir(), name.c_str(), nullptr));
    // A folder that already exists counts as success; a new one is accessible to the user alone.
    if (g_mkdir_with_parents(path.c_str(), 0700) != 0) return {};
    return path;
}

std::uint32_t GtkSystem::TickCount() {
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    // The value wraps after 2^32 ms, about 49.7 days, so compare ticks by unsigned 32-bit
    // subtraction: from 4294967290 to 10 gives 16 ms.
    return static_cast<std::uint32_t>(ms);  // wraps like GetTickCount
}

// For example, /opt/a$b 50% becomes "/opt/a\$b 50%%". The key file adds a further layer of
// backslash escaping when the value is stored and removes it when read, so that layer must not be
// handled here.
std::string GtkSystem::QuoteExecArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
        if (c == '%') quoted += '%';  // a lone % would start a field code
    }
    return quoted + "\"";
}

// On failure word is left as it was.
bool GtkSystem::FirstExecWord(const std::string& exec, std::string& word) {
    std::string result;
    std::size_t i = exec.find_first_not_of(" \t");
    if (i == std::string::npos) return false;
    if (exec[i] == '"') {
        bool closed = false;
        for (++i; i < exec.size(); ++i) {
            const char c = exec[i];
            if (c == '"') {
                closed = true;
                break;
            }
            // Only these four characters can be escaped; a backslash before anything else stays in
            // the word. Consuming the pair here also keeps an escaped quote from ending the word.
            if (c == '\\' && i + 1 < exec.size() && std::string("\"`$\\").find(exec[i + 1]) != std::string::npos) {
                result += exec[++i];
                continue;
            }
            result += c;
        }
        // A quote that is never closed makes the whole value invalid rather than yielding a guess.
        if (!closed) return false;
    } else {
        const std::size_t end = exec.find_first_of(" \t", i);
        result = exec.substr(i, end == std::string::npos ? std::string::npos : end - i);
    }
    std::string unescaped;
    // Turns %% back into %, so "50%%" gives "50%". A single %, as in the field code %U, is kept as
    // it stands.
    for (std::size_t k = 0; k < result.size(); ++k) {
        unescaped += result[k];
        if (result[k] == '%' && k + 1 < result.size() && result[k + 1] == '%') ++k;
    }
    // Reached with an empty word for an Exec value of "" (two quotes).
    if (unescaped.empty()) return false;
    word = std::move(unescaped);
    return true;
}

bool GtkSystem::ResolveShortcut(const std::string& shortcutPath, std::string& target) {
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(shortcutPath.c_str(), &contents, &length, nullptr)) return false;
    const GText text(contents);
    KeyFile entry(g_key_file_new());
    // The size is tested first, so an oversized entry is never parsed.
    if (length > kMaxEntryBytes || !g_key_file_load_from_data(entry.get(), text.get(), length, G_KEY_FILE_NONE, nullptr)) {
        return false;
    }
    const GText exec(g_key_file_get_string(entry.get(), kEntryGroup, "Exec", nullptr));
    return exec && FirstExecWord(exec.get(), target);
}

bool GtkSystem::CreateShortcut(const std::string& target, const std::string& shortcutPath,
                               const std::string& iconPath, const std::string& title) {
    if (target.empty() || shortcutPath.empty()) return false;
    const std::string name = title.empty() ? BaseNameWithoutExtension(shortcutPath) : title;
    KeyFile entry(g_key_file_new());
    g_key_file_set_string(entry.get(), kEntryGroup, "Type", "Application");
    g_key_file_set_string(entry.get(), kEntryGroup, "Name", DisplayName(name).c_str());
    g_key_file_set_string(entry.get(), kEntryGroup, "Exec", QuoteExecArgument(target).c_str());
    if (!iconPath.empty()) g_key_file_set_string(entry.get(), kEntryGroup, "Icon", iconPath.c_str());
    // A target ending in a slash has no file name, and the key is then left out.
    const std::string windowClass = DisplayName(target.substr(target.rfind('/') + 1));
    if (!windowClass.empty()) g_key_file_set_string(entry.get(), kEntryGroup, "StartupWMClass", windowClass.c_str());
    // Desktops start only entries that may be executed.
    return SaveEntry(entry.get(), shortcutPath, 0755);
}

std::string GtkSystem::ShortcutIconPath(const std::string& name) {
    if (m_iconFolder.empty() || !IsPlainFileName(name)) return {};
    // Creates the folder only; the returned path need not exist yet.
    if (g_mkdir_with_parents(m_iconFolder.c_str(), 0700) != 0) return {};
    return m_iconFolder + "/" + name + ".png";
}

void GtkSystem::ShellOpen(const std::string& url) {
    if (url.empty()) return;
    GtkChildEnvironment::OpenUri(url.c_str());
}

bool GtkSystem::StartProcess(const platform::ProcessSpec& spec) {
    if (spec.program.empty()) return false;
    std::vector<gchar*> argv;
    // The pointers borrow the strings of spec, which outlive the call; the casts only satisfy the
    // argv type.
    argv.push_back(const_cast<gchar*>(spec.program.c_str()));
    for (const std::string& argument : spec.arguments) argv.push_back(const_cast<gchar*>(argument.c_str()));
    argv.push_back(nullptr);
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_STDIN_FROM_DEV_NULL);
    GOwner<gchar*, g_strfreev> environment(GtkChildEnvironment::ForChild());
    // Without the do-not-reap flag GLib reaps the child itself, so no handle is kept and no zombie
    // remains. A program that cannot be executed is reported as false.
    return g_spawn_async(nullptr, argv.data(), environment.get(), flags, ChildSetup,
                         spec.idlePriority ? GINT_TO_POINTER(1) : nullptr, nullptr, nullptr);
}

// Immediately, as from any thread: an orderly exit() would run static
// destructors while other threads still use them.
void GtkSystem::ExitProcess(int code) {
    // _Exit need not flush stdio buffers, so pending output is written first.
    std::fflush(nullptr);
    std::_Exit(code);
}

bool GtkSystem::SetAutostart(const std::string& name, const std::string& commandLine) {
    if (!IsPlainFileName(name) || commandLine.empty()) return false;
    if (g_mkdir_with_parents(m_autostartFolder.c_str(), 0700) != 0) return false;
    KeyFile entry(g_key_file_new());
    g_key_file_set_string(entry.get(), kEntryGroup, "Type", "Application");
    g_key_file_set_string(entry.get(), kEntryGroup, "Name", DisplayName(name).c_str());
    g_key_file_set_string(entry.get(), kEntryGroup, "Exec", ExecFromCommandLine(commandLine).c_str());
    // The entry is built from nothing each time, so an earlier "false" in this key is overwritten
    // and autostart is on again.
    g_key_file_set_string(entry.get(), kEntryGroup, "X-GNOME-Autostart-enabled", "true");
    return SaveEntry(entry.get(), m_autostartFolder + "/" + name + ".desktop", 0644);
}

bool GtkSystem::RemoveAutostart(const std::string& name) {
    if (!IsPlainFileName(name)) return false;
    const std::string path = m_autostartFolder + "/" + name + ".desktop";
    return g_unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool GtkSystem::AutostartTarget(const std::string& name, std::string& target) {
    if (!IsPlainFileName(name)) return false;
    const std::string path = m_autostartFolder + "/" + name + ".desktop";
    if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) return false;
    // The return value tells whether the entry exists; an entry without a usable Exec gives true
    // with an empty target.
    if (!ResolveShortcut(path, target)) target.clear();
    return true;
}

void GtkSystem::ClearUrlCache() {
    GMainContext* context = g_main_context_default();
    // Succeeds if no thread owns the context or this one already does; each success needs the
    // release at the end.
    if (!g_main_context_acquire(context)) {
        // Another thread runs the user interface: the clearing goes there.
        g_main_context_invoke(context, ClearCacheLater, nullptr);
        return;
    }
    // On the heap because the completion may arrive after this function has returned.
    auto* clear = new CacheClear;
    bool timedOut = false;
    webkit_website_data_manager_clear(DefaultDataManager(), kCacheTypes, 0, nullptr, OnCacheCleared, clear);
    // The timer also wakes the blocking iterations below, which bounds the wait. Those iterations
    // dispatch whatever else is due on the context, so other handlers can run before this call
    // returns.
    const guint timer = g_timeout_add(kCacheClearTimeoutMs, OnCacheClearTimeout, &timedOut);
    while (!clear->done && !timedOut) g_main_context_iteration(context, TRUE);
    if (!timedOut) g_source_remove(timer);
    // If the completion and the timeout arrive in the same iteration, done decides: no callback is
    // left to free the record.
    if (clear->done) delete clear;
    else clear->abandoned = true;
    g_main_context_release(context);
}

platform::ReplacementStyle GtkSystem::Replacement() const {
    return {platform::ReplacementStyle::Script::Shell, "Launcher_update.sh", "Launcher_back_up"};
}

bool GtkSystem::VerifyUpdateSignature(const std::string& path, const std::vector<std::uint8_t>& contents,
                                      const platform::UpdateTrust& trust) {
    // The signature is checked against the bytes passed in, and path serves only to locate the
    // signature file. An empty key is refused before GnuTLS is loaded.
    return !trust.publicKey.empty() && GtkSignature::VerifyContents(contents, path + ".sig", trust.publicKey);
}

}  // namespace platform::gtk
