/*
 * Wraps a picture in a GtkImage and hands it to the base window as a child control.
 */
#include "platform/gtk/GtkStaticPicture.h"

#include "platform/gtk/GtkPixels.h"
#include "platform/gtk/GObjectOwner.h"

namespace platform::gtk {

namespace {

GtkWidget* NewImage(const Picture& picture) {
    GObjectOwner<GdkPixbuf> pixbuf(PicturePixbuf(picture));
    GtkWidget* image = gtk_image_new_from_pixbuf(pixbuf.get());
    // Pins the picture to the top left corner; with the default alignment it would be centred in a
    // larger area.
    gtk_widget_set_halign(image, GTK_ALIGN_START);
    gtk_widget_set_valign(image, GTK_ALIGN_START);
    return image;
}

}  // namespace

GtkStaticPicture::GtkStaticPicture(GtkUi& ui, const ChildSpec& spec, const Picture& picture)
    : GtkWindowBase(ui, nullptr, NewImage(picture), spec.parent, 0, spec.controlId, spec.rect) {}

}  // namespace platform::gtk
