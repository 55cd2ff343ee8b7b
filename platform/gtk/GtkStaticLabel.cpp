/*
 * Builds a wrapping GTK text label and, for a notifying style, puts it in an event box so that
 * presses can be caught. The public constructor creates the label and hands it to the private one,
 * which gives the outer widget to the base and keeps the inner one for the text. OnPress turns a
 * press into the parent's command.
 */
#include "platform/gtk/GtkStaticLabel.h"

#include "platform/gtk/GtkTextStyle.h"
#include "platform/gtk/GObjectOwner.h"

namespace platform::gtk {

namespace {

GtkWidget* NewLabel(const TextStyle& style) {
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_xalign(GTK_LABEL(label), style.centered ? 0.5F : 0.0F);
    gtk_label_set_yalign(GTK_LABEL(label), 0.0F);
    gtk_label_set_justify(GTK_LABEL(label), style.centered ? GTK_JUSTIFY_CENTER : GTK_JUSTIFY_LEFT);
    return label;
}

// The label itself, or the event box that holds it for a notifying label.
GtkWidget* NewOuter(GtkWidget* label, const TextStyle& style) {
    if (!style.notify) return label;
    GtkWidget* box = gtk_event_box_new();
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), !style.transparent);
    gtk_container_add(GTK_CONTAINER(box), label);
    return box;
}

}  // namespace

GtkStaticLabel::GtkStaticLabel(GtkUi& ui, const ChildSpec& spec, const std::string& text, const TextStyle& style)
    : GtkStaticLabel(ui, spec, text, style, NewLabel(style)) {}

GtkStaticLabel::GtkStaticLabel(GtkUi& ui, const ChildSpec& spec, const std::string& text, const TextStyle& style,
                               GtkWidget* label)
    : GtkWindowBase(ui, nullptr, NewOuter(label, style), spec.parent, 0, spec.controlId, spec.rect), m_label(label) {
    // Widgets start hidden, and for a notifying label the base is given only the box, so the label
    // inside is shown here.
    gtk_widget_show(m_label);
    ApplyTextStyle(m_widget, style);
    if (style.notify) {
        gtk_widget_add_events(m_widget, GDK_BUTTON_PRESS_MASK);
        g_signal_connect(m_widget, "button-press-event", G_CALLBACK(OnPress), this);
    }
    SetText(text);
}

void GtkStaticLabel::ApplyText(const std::string& utf8) {
    gtk_label_set_text(GTK_LABEL(m_label), ValidUtf8(utf8).get());
}

// As a notifying static control does, on the press itself. The parent's
// handler comes last: it may destroy this label.
gboolean GtkStaticLabel::OnPress(GtkWidget*, GdkEventButton* event, gpointer self) {
    // A double click also sends GDK_2BUTTON_PRESS; skipping it leaves one command for each real
    // press. FALSE lets the event travel on to the parent.
    if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return FALSE;
    auto* label = static_cast<GtkStaticLabel*>(self);
    GtkWindowState* parent = label->Parent();
    if (parent && parent->Events()) parent->Events()->OnCommand(label->m_controlId);
    return TRUE;
}

}  // namespace platform::gtk
