#pragma once

#include <glib.h>

// What the view and the client's web process extension
// (platform/gtk/extension) say to each other. Both halves are built from this
// tree and shipped in one file, so they always speak the same version.
namespace platform::gtk::extension {

// The script world the page bridge lives in, named alike on both sides.
inline constexpr const char* kWorld = "qvBridge";

// In every document of that world, before the bridge's own script runs:
// qvBridgeNative(text, done) posts one message to the view and later calls
// done(null), or done(reason) when the view refused it.
inline constexpr const char* kNativeFunction = "qvBridgeNative";

// Web process to view: a bridge message, (s) its text. Reply: (ms), null or why it was refused.
inline constexpr const char* kMessage = "qvbridge.message";

// View to web process: run a call in the top document's bridge world, (s) the call's text.
// kTopCall replies (ms): the answer's text, or null when the document had none.
// kRoute replies (i): how many windows the call was addressed to.
inline constexpr const char* kTopCall = "qvbridge.top-call";
inline constexpr const char* kRoute = "qvbridge.route";
// The name of every reply, either way.
inline constexpr const char* kAnswer = "qvbridge.answer";

// The data the extension starts with: (ss) the bodies of the top call's and
// the router's functions, each run with one argument, call.
inline constexpr const char* kStartDataType = "(ss)";

// Whether a message's parameters are of the type its name promises.
inline bool ParametersAre(GVariant* parameters, const char* type) {
    return parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE(type));
}

}  // namespace platform::gtk::extension
