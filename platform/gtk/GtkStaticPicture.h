#pragma once

#include "platform/Ui.h"
#include "platform/gtk/GtkWindowBase.h"

namespace platform::gtk {

// A picture shown as it is (GtkImage of the picture, its alpha blended over
// the parent). It has no input window: clicks on it reach the parent, as a
// static picture on Windows lets them through.
class GtkStaticPicture : public GtkWindowBase<Window> {
public:
    GtkStaticPicture(GtkUi& ui, const ChildSpec& spec, const Picture& picture);
};

}  // namespace platform::gtk
