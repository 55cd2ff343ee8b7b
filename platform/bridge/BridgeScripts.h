#pragma once

// The script side of the page bridge, made from the host's constants (never
// from page data: values reach these scripts as call arguments or messages).
//
// Two halves per document. The bridge proper runs where the page's script
// cannot see its variables, its key or its channel to the host, nor change the
// built-ins it uses (an isolated world where the engine has one), so whatever
// reaches the host (which document, its address, its calls) comes from the
// bridge, never from the page. The page-world half only carries what must
// happen in the page's own world, by synchronous DOM events on the document:
// window.external calls to the bridge, and the host's calls of page functions
// from it.
//
// Every message to the host is JSON text with a "kind":
//   hello    {url, origin, top}   a document started; it has a fresh secret key
//   load     {url}                it finished loading
//   gone     {}                   it was unloaded
//   external {name, args, url}    a window.external call, arguments tagged
//   result   {id, status, value}  the answer to a call the host routed to a frame
// and carries the document's "key". Tagged values: {t, v} with t one of
// s (string), i (32-bit integer), r (other number: a number, or a text for NaN,
// the infinities and big integers, which JSON lacks), b (boolean), n (null),
// u (undefined), o (anything else).
#include <string>
#include <vector>

namespace bridge {

// The bridge half, to run at the start of every document in every frame.
// transport is the engine's script text that defines postToHost(text), which
// hands one message to the host (its result, if a promise, reports a refusal),
// or returns where the document has no channel.
std::string DocumentScript(const std::string& transport);

// The transport where the engine offers window.chrome.webview, as WebView2
// does: string messages, whose sender (the frame, its address) the engine
// itself tells the host.
const char* WebViewMessageTransport();

// The page-world half that runs page functions for the bridge, in every
// document. It keeps its own references to the built-ins it needs, taken
// before the page's script runs.
std::string PageCallScript();

// The page-world window.external of the names a host's object offers. Only
// plain ASCII identifiers are listed; any other name is left out (no page could
// call it by name, and it never reaches the script text).
std::string PageExternalScript(const std::vector<std::u16string>& names);

// The body of a function run in the top document's bridge with one argument,
// call (a call's JSON text, see OutgoingCall): it posts the call to every window
// of the frame tree, addressed to the document's origin, so that only the
// document holding the key runs it; the answer comes back as a "result"
// message. A document of an opaque origin can only be the top one, which alone
// is addressed then. Returns how many windows were addressed.
const char* RouterFunction();

// The body of a function run in the top document's bridge with one argument,
// call: the top document's call, whose answer ({status, value} as JSON text) it
// returns.
const char* TopCallFunction();

// Keeps the page area free of scroll bars, in every frame.
inline constexpr const char* kNoScrollBarsStyle = "html, body { overflow: hidden !important; }";

}  // namespace bridge
