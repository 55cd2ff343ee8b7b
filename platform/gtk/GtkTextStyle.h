#pragma once

#include <gtk/gtk.h>

#include "platform/Window.h"

namespace platform::gtk {

// Gives a widget and everything inside it the text colour of the style and,
// unless the style is transparent, its background colour.
void ApplyTextStyle(GtkWidget* widget, const TextStyle& style);

}  // namespace platform::gtk
