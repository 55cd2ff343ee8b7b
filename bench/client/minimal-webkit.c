/* minimal-webkit URL [WIDTHxHEIGHT]: one GTK window (1024x768 unless told)
 * holding one WebKitGTK view on URL; the smallest program built on the same
 * engine, as the client benchmark's floor. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <webkit2/webkit2.h>

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc < 2) {
        g_printerr("usage: minimal-webkit URL [WIDTHxHEIGHT]\n");
        return 2;
    }
    int width = 1024, height = 768;
    if (argc > 2 && (sscanf(argv[2], "%dx%d", &width, &height) != 2 || width < 1 || height < 1)) {
        g_printerr("minimal-webkit: a size is WIDTHxHEIGHT\n");
        return 2;
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    GtkWidget* view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
