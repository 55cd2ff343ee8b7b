/*
 * Sorts a web engine's load error into the failure kinds the program tells apart, by the error's
 * GLib domain first and, for I/O errors, by its code.
 */
#include "platform/gtk/GtkNavigateFailure.h"

#include <gio/gio.h>
#include <webkit2/webkit2.h>

namespace platform::gtk {

namespace {

platform::NavigateFailure::Kind KindOfIoError(int code) {
    using Kind = platform::NavigateFailure::Kind;
    switch (code) {
        case G_IO_ERROR_CONNECTION_REFUSED:
        case G_IO_ERROR_HOST_UNREACHABLE:
        case G_IO_ERROR_NETWORK_UNREACHABLE:
        case G_IO_ERROR_CONNECTION_CLOSED:
        case G_IO_ERROR_NOT_CONNECTED:
            return Kind::NoConnection;
        case G_IO_ERROR_HOST_NOT_FOUND:
            return Kind::NameNotFound;
        case G_IO_ERROR_TIMED_OUT:
            return Kind::TimedOut;
        default:
            return Kind::Other;
    }
}

}  // namespace

bool NavigateFailureOf(const GError* error, platform::NavigateFailure& failure) {
    // Reset before anything else, so a caller that reuses one object never reads the previous
    // load's kind, even when the answer is false.
    failure = platform::NavigateFailure{};
    if (!error) return false;
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_PLUGIN_ERROR) {
        return false;
    }
    // An error from any other domain, such as TLS, is still reported as a failure and keeps the
    // kind that a fresh NavigateFailure has.
    if (error->domain == G_RESOLVER_ERROR) failure.kind = platform::NavigateFailure::Kind::NameNotFound;
    else if (error->domain == G_IO_ERROR) failure.kind = KindOfIoError(error->code);
    return true;
}

}  // namespace platform::gtk
