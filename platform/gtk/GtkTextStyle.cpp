/*
 * Turns a TextStyle into a small CSS rule and attaches it to a widget tree at application
 * priority, above the theme's own rules.
 */
#include "platform/gtk/GtkTextStyle.h"
#include "platform/gtk/GObjectOwner.h"

#include <cstdio>

namespace platform::gtk {

namespace {

// The lowest byte of the colour is red: 0x000080FF becomes "#ff8000". The text takes eight bytes
// with its terminator.
void CssColor(char* out, std::size_t size, Color color) {
    std::snprintf(out, size, "#%02x%02x%02x", color & 0xFFu, (color >> 8) & 0xFFu, (color >> 16) & 0xFFu);
}

// A provider added to one style context does not reach the contexts of child widgets, so the
// function calls itself for each child.
void AddProvider(GtkWidget* widget, gpointer provider) {
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), AddProvider, provider);
}

}  // namespace

void ApplyTextStyle(GtkWidget* widget, const TextStyle& style) {
    char text[16];
    char background[16];
    CssColor(text, sizeof text, style.text);
    CssColor(background, sizeof background, style.background);
    char css[160];
    if (style.transparent) {
        std::snprintf(css, sizeof css, "* { color: %s; }", text);
    } else {
        std::snprintf(css, sizeof css, "* { color: %s; background-color: %s; background-image: none; }", text,
                      background);
    }
    GObjectOwner<GtkCssProvider> provider(gtk_css_provider_new());
    gtk_css_provider_load_from_data(provider.get(), css, -1, nullptr);
    AddProvider(widget, provider.get());
}

}  // namespace platform::gtk
