#include "platform/gtk/GtkPlatform.h"

#include <gtk/gtk.h>

#include "base/Paths.h"
#include "platform/gtk/GObjectOwner.h"

namespace platform::gtk {

// Shortcut pictures live beside the settings store, the web process extension
// in the user's data folder. The windows' class is the executable's file name,
// which the desktop entries name as StartupWMClass.
GtkPlatform::GtkPlatform()
    : m_ui(m_text, TakeText(g_build_filename(g_get_user_data_dir(), kConfigFolder, nullptr))),
      m_system(std::string(), FolderOf(GtkRegistry::DefaultPath(kConfigFolder), '/')),
      m_registry(GtkRegistry::DefaultPath(kConfigFolder)) {
    m_http.SetStopCheck([this] { return m_system.StopRequested(); });
    const std::string program = m_system.ModulePath();
    if (!program.empty()) gdk_set_program_class(program.substr(program.rfind('/') + 1).c_str());
}

}  // namespace platform::gtk
