#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace gtktest {

// Where the tests' copy of the client's web process extension is written: a
// temporary folder that lives as long as the process. Before the first test,
// the default context's web processes are told to load it, as the client's
// Ui does before its first page.
const std::string& WebExtensionFolder();

// A context whose web processes load no extension: the page bridge then goes
// over script messages.
WebKitWebContext* ContextWithoutExtension();

}  // namespace gtktest
