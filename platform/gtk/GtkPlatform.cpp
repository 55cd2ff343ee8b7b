#include "platform/gtk/GtkPlatform.h"

namespace platform::gtk {

GtkPlatform::GtkPlatform() : m_ui(m_text), m_registry(GtkRegistry::DefaultPath(kConfigFolder)) {}

}  // namespace platform::gtk
