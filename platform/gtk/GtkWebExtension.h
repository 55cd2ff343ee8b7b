#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace platform::gtk {

// The client's web process extension (platform/gtk/extension), carried inside
// the client's own file so that the program stays one file that updates itself
// by swapping one file. WebKitGTK loads extensions from a folder only: the
// client writes its copy beside its state, in a folder named by the copy's
// hash, checks the file against the copy on every start, and removes the
// folders other versions wrote.
class GtkWebExtension {
public:
    // The extension's file, as built with this client.
    static std::string_view Image();
    // The folder under stateFolder this build's extension goes in.
    static std::string FolderUnder(const std::string& stateFolder);

    // Writes or checks the extension under stateFolder and has every web
    // process context starts from now on load it. False, with why, where it
    // cannot be written: pages then bridge over script messages.
    static bool Install(WebKitWebContext* context, const std::string& stateFolder, std::string& why);

private:
    static bool WriteChecked(const std::string& folder, std::string& why);
    // Folders under the extensions' own that are not keep, with what they hold.
    static void RemoveOthers(const std::string& extensions, const std::string& keep);
};

}  // namespace platform::gtk
