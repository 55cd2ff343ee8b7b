#pragma once

#include <glib.h>

#include "platform/WebView.h"

namespace platform::gtk {

// What a failed load of the top page was, by the engine's error; false for
// loads that were cancelled or stopped on purpose, which are no failure.
bool NavigateFailureOf(const GError* error, platform::NavigateFailure& failure);

}  // namespace platform::gtk
