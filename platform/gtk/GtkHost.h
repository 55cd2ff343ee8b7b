#pragma once

#include <gtk/gtk.h>

#include "platform/Input.h"
#include "platform/Window.h"

// What the pieces of the Linux backend share about its windows: where a
// parent's children go, and the routing of input through the top-level
// window's pre-translation before a child (a web view included) sees it.
namespace platform::gtk {

// The GtkFixed that holds parent's child controls (null for a window that has
// none).
GtkWidget* ChildContainerOf(platform::Window* parent);

// Asks the top-level window behind widget first; true: swallowed.
bool PreTranslateMouse(GtkWidget* widget, const platform::MouseEvent& screenEvent);
bool PreTranslateKey(GtkWidget* widget, const platform::KeyEvent& key);

// Names the window a widget stands for, so that a focus inside it (in any of
// its inner widgets) is reported as that window's by Ui::FocusedWindow.
void SetWindowIdOf(GtkWidget* widget, platform::WindowId id);
// The window the widget or its nearest named ancestor stands for; 0: none.
platform::WindowId WindowIdOf(GtkWidget* widget);

}  // namespace platform::gtk
