/*
 * Keeps keys and values as groups and entries of a GLib key file. The public operations on keys
 * and values share one pattern: take the lock, check the names, load the file, then look up or
 * change and save. Holding the mutex from load to save keeps threads that share the object from
 * overwriting each other's changes.
 */
#include "platform/gtk/GtkRegistry.h"
#include "platform/gtk/GObjectOwner.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <memory>

#include "base/Escape.h"

namespace platform::gtk {

namespace {

// Used by CreateKey for an entry that exists only in memory and is removed before the file is
// saved.
constexpr const char* kScratchName = "x";

struct KeyFileUnref {
    void operator()(GKeyFile* file) const { g_key_file_unref(file); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileUnref>;

// Group and entry names the key-file format can carry as they are.
bool IsStorableName(const std::string& name, bool group) {
    // The key-file parser trims spaces around names, so a name with outer spaces would not be
    // found again. Brackets delimit group headers and mark locales in entry names, and '=' ends an
    // entry name but is harmless in a group.
    if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || c == '[' || c == ']') return false;
        if (!group && c == '=') return false;
    }
    return g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr);
}

// The lambda names the bytes that stay as they are, so "a b" is stored as a\x20b. Escaping spaces
// saves leading ones, which the parser would drop, and escaping control bytes keeps a value on one
// line.
std::string Escape(const std::string& value) {
    return EscapeBytes(value, "\\x", [](unsigned char byte) { return byte > 0x20 && byte < 0x7F && byte != '\\'; });
}

// Inverse of Escape; a hand-edited value with a stray backslash keeps it.
std::string Unescape(const std::string& text) { return UnescapeBytes(text, "\\x"); }

// The file as it is now; a missing file is an empty store, an unreadable one
// none at all.
KeyFile Load(const std::string& path) {
    KeyFile file(g_key_file_new());
    GError* failure = nullptr;
    if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_KEEP_COMMENTS, &failure)) {
        const GOwner<GError, g_error_free> error(failure);
        // Other failures must not pass as an empty store, since the next Save would then replace
        // the existing file with almost nothing.
        if (!g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT)) return nullptr;
    }
    return file;
}

bool Save(GKeyFile* file, const std::string& path) {
    const GText folder(g_path_get_dirname(path.c_str()));
    // Also succeeds when the folder already exists; 0700 applies only to folders created here.
    if (g_mkdir_with_parents(folder.get(), 0700) != 0) return false;
    gsize length = 0;
    const GText text(g_key_file_to_data(file, &length, nullptr));
    return text && g_file_set_contents_full(path.c_str(), text.get(), static_cast<gssize>(length),
                                            G_FILE_SET_CONTENTS_CONSISTENT, 0600, nullptr);
}

}  // namespace

std::string GtkRegistry::DefaultPath(const std::string& appDir) {
    return TakeText(g_build_filename(g_get_user_config_dir(), appDir.c_str(), "registry.ini", nullptr));
}

bool GtkRegistry::OpenKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!IsStorableName(key, true)) return false;
    KeyFile file = Load(m_path);
    return file && g_key_file_has_group(file.get(), key.c_str());
}

bool GtkRegistry::CreateKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!IsStorableName(key, true)) return false;
    KeyFile file = Load(m_path);
    if (!file) return false;
    // An existing key is a success and leaves the file unwritten.
    if (g_key_file_has_group(file.get(), key.c_str())) return true;
    // The format has no call for an empty group: add an entry and take it away.
    g_key_file_set_value(file.get(), key.c_str(), kScratchName, "");
    g_key_file_remove_key(file.get(), key.c_str(), kScratchName, nullptr);
    return Save(file.get(), m_path);
}

bool GtkRegistry::ReadValue(const std::string& key, const std::string& name, std::size_t maxBytes,
                            std::string& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!IsStorableName(key, true) || !IsStorableName(name, false)) return false;
    KeyFile file = Load(m_path);
    if (!file) return false;
    // The raw value is read because g_key_file_get_string would interpret backslashes itself,
    // before Unescape sees them.
    const GText raw(g_key_file_get_value(file.get(), key.c_str(), name.c_str(), nullptr));
    if (!raw) return false;
    std::string text = Unescape(raw.get());
    // The limit counts decoded bytes: a\x20b takes 6 characters in the file but fits a limit of 3.
    // A longer value is refused, not cut, and the caller's string stays untouched on failure.
    if (text.size() > maxBytes) return false;
    value = std::move(text);
    return true;
}

bool GtkRegistry::WriteValue(const std::string& key, const std::string& name, const std::string& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!IsStorableName(key, true) || !IsStorableName(name, false)) return false;
    KeyFile file = Load(m_path);
    // g_key_file_set_value would create a missing group by itself; this check makes CreateKey the
    // only way to add one.
    if (!file || !g_key_file_has_group(file.get(), key.c_str())) return false;
    g_key_file_set_value(file.get(), key.c_str(), name.c_str(), Escape(value).c_str());
    return Save(file.get(), m_path);
}

}  // namespace platform::gtk
