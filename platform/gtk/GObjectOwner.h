#pragma once

#include <glib-object.h>

#include <memory>
#include <string>

namespace platform::gtk {

// Owners of GLib references and memory, so that every path lets go once.

struct GObjectUnref {
    void operator()(gpointer object) const {
        if (object) g_object_unref(object);
    }
};
// One reference to a GObject.
template <typename T>
using GObjectOwner = std::unique_ptr<T, GObjectUnref>;

template <typename T, void (*Free)(T*)>
struct GFreeWith {
    void operator()(T* value) const {
        if (value) Free(value);
    }
};
// A boxed or ref-counted GLib value let go with its own function, e.g.
// GOwner<GError, g_error_free>.
template <typename T, void (*Free)(T*)>
using GOwner = std::unique_ptr<T, GFreeWith<T, Free>>;

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
// A string GLib allocated.
using GText = std::unique_ptr<gchar, GFree>;

// A copy of text as valid UTF-8 (bad bytes replaced), as GTK wants it.
inline GText ValidUtf8(const std::string& text) { return GText(g_utf8_make_valid(text.c_str(), -1)); }

// The text of a string GLib allocated, which is freed; empty for null.
inline std::string TakeText(gchar* text) {
    const GText owned(text);
    return owned ? std::string(owned.get()) : std::string();
}

// Takes a floating reference (a widget not yet placed) as an owned one.
template <typename T>
GObjectOwner<T> SinkOwned(T* object) {
    return GObjectOwner<T>(static_cast<T*>(g_object_ref_sink(object)));
}

}  // namespace platform::gtk
