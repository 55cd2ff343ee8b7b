/*
 * Pairs a GTK check button with a tick stroked by hand once the theme has drawn the box. The
 * constructor loads a style that removes the icon and pins the box's size and place, and DrawTick
 * takes its coordinates from those fixed measures. A toggle travels from the "toggled" signal to
 * the parent's OnCommand, unless SetChecked has raised m_settingCheck around its own change.
 */
#include "platform/gtk/GtkCheckBox.h"
#include "platform/gtk/GObjectOwner.h"

namespace platform::gtk {

namespace {

// The theme still draws the box; its place is fixed here so the tick can find it.
constexpr int kBoxSize = 14;
constexpr const char* kNoIconClass = "client-no-icon";
// A widget's own provider does not reach its box's node: the screen's does.
constexpr const char* kNoIconStyle =
    "checkbutton.client-no-icon { padding-left: 0; } "
    "checkbutton.client-no-icon check { -gtk-icon-source: none; min-width: 14px; min-height: 14px; "
    "margin: 0 4px 0 0; }";

// The provider is added to the screen once, and the static flag keeps later boxes from stacking
// copies of it. Each box still needs the class, because the selectors match nothing without it.
void AddNoIconStyle(GtkWidget* widget) {
    static bool added = false;
    if (!added) {
        GObjectOwner<GtkCssProvider> css(gtk_css_provider_new());
        gtk_css_provider_load_from_data(css.get(), kNoIconStyle, -1, nullptr);
        gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(widget), GTK_STYLE_PROVIDER(css.get()),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        added = true;
    }
    gtk_style_context_add_class(gtk_widget_get_style_context(widget), kNoIconClass);
}

// The colour the theme gives a checked box's mark.
GdkRGBA TickColor(GtkWidget* widget) {
    // The box is a CSS node without a widget to ask, so a context is built for it: the button's
    // path extended by an element named "check", with the button's context as parent for inherited
    // values.
    GtkStyleContext* parent = gtk_widget_get_style_context(widget);
    GOwner<GtkWidgetPath, gtk_widget_path_unref> path(gtk_widget_path_copy(gtk_style_context_get_path(parent)));
    gtk_widget_path_append_type(path.get(), G_TYPE_NONE);
    gtk_widget_path_iter_set_object_name(path.get(), -1, "check");
    GObjectOwner<GtkStyleContext> check(gtk_style_context_new());
    gtk_style_context_set_path(check.get(), path.get());
    gtk_style_context_set_parent(check.get(), parent);
    // The widget's other state flags are kept, so the tick follows the theme's colours for states
    // such as insensitive or hovered.
    const auto state = static_cast<GtkStateFlags>(gtk_widget_get_state_flags(widget) | GTK_STATE_FLAG_CHECKED);
    gtk_style_context_set_state(check.get(), state);
    GdkRGBA color{};
    gtk_style_context_get_color(check.get(), state, &color);
    return color;
}

}  // namespace

GtkCheckBox::GtkCheckBox(GtkUi& ui, const ChildSpec& spec)
    : GtkWindowBase(ui, nullptr, gtk_check_button_new(), spec.parent, 0, spec.controlId, spec.rect) {
    g_signal_connect(m_widget, "toggled", G_CALLBACK(OnToggled), this);
    AddNoIconStyle(m_widget);
    // Connected after the default handler, which would otherwise paint the box over the tick.
    g_signal_connect_after(m_widget, "draw", G_CALLBACK(DrawTick), nullptr);
}

gboolean GtkCheckBox::DrawTick(GtkWidget* widget, cairo_t* cr, gpointer) {
    if (!gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget))) return FALSE;
    // Centres the box's height in the widget: at 30 pixels high, top is 8 and the stroke runs from
    // (3.5, 15.5) through (6, 18) to (10.5, 12), inside a box spanning 8 to 22.
    const double top = (gtk_widget_get_allocated_height(widget) - kBoxSize) / 2.0;
    const GdkRGBA color = TickColor(widget);
    cairo_save(cr);
    gdk_cairo_set_source_rgba(cr, &color);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 3.5, top + 7.5);
    cairo_line_to(cr, 6, top + 10);
    cairo_line_to(cr, 10.5, top + 4);
    cairo_stroke(cr);
    cairo_restore(cr);
    return FALSE;
}

void GtkCheckBox::SetChecked(bool checked) {
    if (!Alive()) return;
    // GTK emits "toggled" before set_active returns, so the flag needs to cover just this call.
    // Setting the state it already has emits nothing.
    m_settingCheck = true;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(m_widget), checked);
    m_settingCheck = false;
}

bool GtkCheckBox::IsChecked() const {
    return Alive() && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(m_widget));
}

void GtkCheckBox::ApplyText(const std::string& utf8) { gtk_button_set_label(GTK_BUTTON(m_widget), utf8.c_str()); }

// The parent's handler comes last: it may destroy this control.
void GtkCheckBox::OnToggled(GtkToggleButton*, gpointer self) {
    auto* box = static_cast<GtkCheckBox*>(self);
    if (box->m_settingCheck) return;
    GtkWindowState* parent = box->Parent();
    if (parent && parent->Events()) parent->Events()->OnCommand(box->m_controlId);
}

}  // namespace platform::gtk
