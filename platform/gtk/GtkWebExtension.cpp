#include "platform/gtk/GtkWebExtension.h"

#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>

#include "platform/bridge/BridgeScripts.h"
#include "platform/gtk/GObjectOwner.h"
#include "platform/gtk/GtkWebExtensionProtocol.h"

// The built extension, placed in the client's read-only data by the linker
// (GtkWebExtensionImage.cpp).
extern "C" const char qv_web_extension_image[];
extern "C" const char qv_web_extension_image_end[];

namespace platform::gtk {

namespace {

constexpr const char* kExtensionsFolder = "web-extension";
constexpr const char* kFileName = "libqvbridge.so";
// Enough of the SHA-256 to tell builds apart.
constexpr std::size_t kHashLength = 16;

std::string Joined(const std::string& a, const char* b) { return TakeText(g_build_filename(a.c_str(), b, nullptr)); }

bool HoldsImage(const std::string& path) {
    gchar* contents = nullptr;
    gsize size = 0;
    if (!g_file_get_contents(path.c_str(), &contents, &size, nullptr)) return false;
    const GText owned(contents);
    return std::string_view(contents, size) == GtkWebExtension::Image();
}

// Every entry of folder but keep (a file, never a link) goes; a link goes, never
// what it points at; a folder in it stays (nothing of ours makes one).
void RemoveAllBut(const std::string& folder, const char* keep) {
    GOwner<GDir, g_dir_close> dir(g_dir_open(folder.c_str(), 0, nullptr));
    if (!dir) return;
    while (const char* entry = g_dir_read_name(dir.get())) {
        const std::string path = Joined(folder, entry);
        const bool link = g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK);
        const bool kept = keep && std::strcmp(entry, keep) == 0 && !link;
        if (!kept && (link || !g_file_test(path.c_str(), G_FILE_TEST_IS_DIR))) g_unlink(path.c_str());
    }
}

}  // namespace

std::string_view GtkWebExtension::Image() {
    return std::string_view(qv_web_extension_image,
                            static_cast<std::size_t>(qv_web_extension_image_end - qv_web_extension_image));
}

std::string GtkWebExtension::FolderUnder(const std::string& stateFolder) {
    const std::string_view image = Image();
    std::string hash = TakeText(g_compute_checksum_for_data(G_CHECKSUM_SHA256,
                                                            reinterpret_cast<const guchar*>(image.data()), image.size()));
    hash.resize(kHashLength);
    return Joined(Joined(stateFolder, kExtensionsFolder), hash.c_str());
}

// The engine loads every module in the folder: only ours may be there, in a
// folder of its own (a link would have the file written wherever it points).
bool GtkWebExtension::WriteChecked(const std::string& folder, std::string& why) {
    if (g_file_test(folder.c_str(), G_FILE_TEST_IS_SYMLINK)) g_unlink(folder.c_str());
    RemoveAllBut(folder, kFileName);
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
        why = "cannot make " + folder + ": " + std::strerror(errno);
        return false;
    }
    const std::string path = Joined(folder, kFileName);
    if (HoldsImage(path)) return true;
    // Written whole beside and renamed over: a web process never loads half a file.
    GError* failure = nullptr;
    const std::string_view image = Image();
    if (!g_file_set_contents(path.c_str(), image.data(), static_cast<gssize>(image.size()), &failure)) {
        const GOwner<GError, g_error_free> error(failure);
        why = "cannot write " + path + ": " + (error ? error->message : "unknown error");
        return false;
    }
    if (!HoldsImage(path)) {
        why = path + " does not hold what was written";
        return false;
    }
    return true;
}

void GtkWebExtension::RemoveOthers(const std::string& extensions, const std::string& keep) {
    GOwner<GDir, g_dir_close> dir(g_dir_open(extensions.c_str(), 0, nullptr));
    if (!dir) return;
    while (const char* name = g_dir_read_name(dir.get())) {
        const std::string entry = Joined(extensions, name);
        const bool folder = g_file_test(entry.c_str(), G_FILE_TEST_IS_DIR);
        if (entry == keep || !folder || g_file_test(entry.c_str(), G_FILE_TEST_IS_SYMLINK)) continue;
        RemoveAllBut(entry, nullptr);
        g_rmdir(entry.c_str());
    }
}

bool GtkWebExtension::Install(WebKitWebContext* context, const std::string& stateFolder, std::string& why) {
    if (stateFolder.empty()) {
        why = "no folder for it";
        return false;
    }
    const std::string folder = FolderUnder(stateFolder);
    if (!WriteChecked(folder, why)) return false;
    RemoveOthers(Joined(stateFolder, kExtensionsFolder), folder);
    webkit_web_context_set_web_extensions_directory(context, folder.c_str());
    webkit_web_context_set_web_extensions_initialization_user_data(
        context, g_variant_new(extension::kStartDataType, bridge::TopCallFunction(), bridge::RouterFunction()));
    return true;
}

}  // namespace platform::gtk
