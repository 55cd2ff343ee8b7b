#pragma once

#include <gtk/gtk.h>

// The GtkFixed that holds a window's child controls. Unlike a plain GtkFixed it
// asks for no size of its own, so the children's places never keep the window
// from being made smaller: the behaviour lays them out after a resize.
namespace platform::gtk {

GtkWidget* NewClientArea();

}  // namespace platform::gtk
