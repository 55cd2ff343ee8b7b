/*
 * Builds the JavaScript of the bridge from raw-string templates, whose @...@ markers are replaced
 * by the host's limits, the shared tag function and the engine's transport. A window.external call
 * is tagged in the page's world, crosses to the bridge half as a qvbridge-external event, gets the
 * document's key there and goes to the host. A host call enters through the top-call or router
 * body, reaches the bridge half of the target document and crosses to the page as qvbridge-call.
 * The answer must come back as qvbridge-result before that dispatch returns, because the bridge
 * half listens for it only that long.
 */
#include "platform/bridge/BridgeScripts.h"

#include <utility>

#include "platform/bridge/BridgeLimits.h"

namespace bridge {

namespace {

// The bridge half. Placeholders: @TRANSPORT@ and the limits.
constexpr const char* kDocumentTemplate = R"JS((function () {
  'use strict';
  @TRANSPORT@
  var stringify = JSON.stringify, parse = JSON.parse;
  var words = new Uint32Array(4);
  window.crypto.getRandomValues(words);
  var key = [words[0], words[1], words[2], words[3]].map(function (n) { return n.toString(16); }).join('.');
  var MAX_PENDING = @MAX_PENDING@, MAX_PENDING_UNITS = @MAX_PENDING_UNITS@;
  var MAX_CALL_UNITS = @MAX_CALL_UNITS@, MAX_ARGUMENTS = @MAX_ARGUMENTS@;
  var pending = 0, pendingUnits = 0;

  function send(message) {
    message.key = key;
    return postToHost(stringify(message));
  }
  function warn(text) { console.warn('window.external: ' + text); }

  function forward(text) {
    if (typeof text !== 'string') return;
    if (text.length > MAX_CALL_UNITS) return warn('a call too large was refused');
    if (pending >= MAX_PENDING || pendingUnits + text.length > MAX_PENDING_UNITS) {
      return warn('too many calls waiting: one was dropped');
    }
    var call;
    try { call = parse(text); } catch (e) { return; }
    if (!call || typeof call.name !== 'string' || !Array.isArray(call.args)) return;
    if (call.args.length > MAX_ARGUMENTS) return warn('too many arguments: the call was refused');
    pending++;
    pendingUnits += text.length;
    var size = text.length;
    var done = function () { pending--; pendingUnits -= size; };
    var reply = send({ kind: 'external', name: call.name, args: call.args, url: location.href });
    if (reply && typeof reply.then === 'function') {
      reply.then(done, function (error) {
        done();
        warn(call.name + ': ' + (error && error.message ? error.message : error));
      });
    } else {
      done();
    }
  }
  document.addEventListener('qvbridge-external', function (event) { forward(event.detail); }, true);

  // A page function, run by the page-world half; its { status, value } answer.
  function callPage(name, args) {
    var answer = null;
    var listener = function (event) { if (typeof event.detail === 'string') answer = event.detail; };
    document.addEventListener('qvbridge-result', listener, true);
    try {
      document.dispatchEvent(new CustomEvent('qvbridge-call', { detail: stringify({ name: name, args: args }) }));
    } finally {
      document.removeEventListener('qvbridge-result', listener, true);
    }
    var result = null;
    try { result = answer === null ? null : parse(answer); } catch (e) {}
    if (!result || typeof result !== 'object' || typeof result.status !== 'string') {
      return { status: 'failed', message: 'no answer' };
    }
    return { status: result.status, value: result.value };
  }
  function argumentsOf(call) {
    return Array.isArray(call.args) ? call.args.slice(0, MAX_ARGUMENTS).map(String) : [];
  }

  if (window === window.top) {
    Object.defineProperty(window, 'qvBridgeTopCall', {
      value: function (text) {
        var call = null;
        try { call = parse(text); } catch (e) {}
        if (!call || call.key !== key) return stringify({ status: 'gone' });
        return stringify(callPage(String(call.name), argumentsOf(call)));
      }
    });
  }

  window.addEventListener('message', function (event) {
    var data = event.data;
    if (!data || typeof data !== 'object' || data.qvBridgeCall !== key || event.source !== window.top) return;
    event.stopImmediatePropagation();
    var result = callPage(String(data.name), argumentsOf(data));
    result.kind = 'result';
    result.id = data.id;
    send(result);
  }, true);
  window.addEventListener('load', function () { send({ kind: 'load', url: location.href }); });
  window.addEventListener('pagehide', function () { send({ kind: 'gone' }); });
  send({ kind: 'hello', url: location.href, top: window === window.top, origin: String(self.origin) });
})();)JS";

// Tags one script value as the host reads it; used by both page-world scripts,
// with the built-ins they took before the page's script ran.
constexpr const char* kTagFunction = R"JS(
  function tag(value) {
    switch (typeof value) {
      case 'string': return { t: 's', v: value };
      case 'number':
        if (isInteger(value) && value >= -2147483648 && value <= 2147483647) return { t: 'i', v: value };
        return isFinite(value) ? { t: 'r', v: value } : { t: 'r', v: String(value) };
      case 'bigint': return { t: 'r', v: String(value) };
      case 'boolean': return { t: 'b', v: value };
      case 'undefined': return { t: 'u' };
      default: return value === null ? { t: 'n' } : { t: 'o' };
    }
  })JS";

// Answers inside the event it handles: DOM dispatch is synchronous, so qvbridge-result fires while
// callPage in the bridge half still listens. An answer sent later would be lost and the call
// reported as failed. A name absent from window gives 'unknown'; a value that is no function, or a
// function that throws, gives 'failed'. A function returning 7 gives
// {"status":"ok","value":{"t":"i","v":7}}; one returning a promise gives {"t":"o"}, as nothing
// waits for it. The built-ins are called through saved references, so a page that replaces them
// later does not change the exchange.
constexpr const char* kPageCallTemplate = R"JS((function () {
  'use strict';
  var doc = document;
  var listen = EventTarget.prototype.addEventListener;
  var dispatch = EventTarget.prototype.dispatchEvent;
  var Custom = CustomEvent;
  var stringify = JSON.stringify, parse = JSON.parse;
  var isInteger = Number.isInteger, isFinite = Number.isFinite;
  @TAG@
  function callGlobal(name, args) {
    var target;
    try {
      if (!(name in window)) return { status: 'unknown' };
      target = window[name];
    } catch (e) {
      return { status: 'failed' };
    }
    if (typeof target !== 'function') return { status: 'failed' };
    try {
      return { status: 'ok', value: tag(target.apply(window, args)) };
    } catch (e) {
      return { status: 'failed' };
    }
  }
  listen.call(doc, 'qvbridge-call', function (event) {
    var call;
    try { call = parse(event.detail); } catch (e) { return; }
    if (!call || typeof call.name !== 'string' || !Array.isArray(call.args)) return;
    var answer = callGlobal(call.name, call.args);
    dispatch.call(doc, new Custom('qvbridge-result', { detail: stringify(answer) }));
  }, true);
})();)JS";

// Applied to a JSON array of names: each call hands its tagged arguments to
// the bridge as JSON text; arguments too large are refused here, before any copy.
constexpr const char* kPageExternalTemplate = R"JS((function (names) {
  'use strict';
  var doc = document;
  var dispatch = EventTarget.prototype.dispatchEvent;
  var Custom = CustomEvent;
  var stringify = JSON.stringify;
  var isInteger = Number.isInteger, isFinite = Number.isFinite;
  var warn = console.warn.bind(console);
  var MAX_CALL_UNITS = @MAX_CALL_UNITS@, MAX_ARGUMENTS = @MAX_ARGUMENTS@;
  @TAG@
  var external = Object.create(null);
  names.forEach(function (name) {
    external[name] = function () {
      if (arguments.length > MAX_ARGUMENTS) return warn('window.external.' + name + ': too many arguments');
      var args = [];
      var units = 0;
      for (var i = 0; i < arguments.length; i++) {
        var tagged = tag(arguments[i]);
        if (tagged.t === 's') units += tagged.v.length;
        if (units > MAX_CALL_UNITS) return warn('window.external.' + name + ': arguments too large');
        args.push(tagged);
      }
      dispatch.call(doc, new Custom('qvbridge-external', { detail: stringify({ name: name, args: args }) }));
    };
  });
  Object.freeze(external);
  try {
    Object.defineProperty(window, 'external', { value: external, enumerable: true, configurable: false, writable: false });
  } catch (e) {
    warn('window.external could not be defined: ' + e);
  }
}))JS";

// Walks the tree from the top window, parents before children, and stops at 1000 windows or below
// depth 32, which bounds the work on a page with very many frames. The browser delivers a message
// only to a window whose origin matches the one given, and a bridge with another key lets it pass.
// A mismatch does not throw, so the result counts attempts, not deliveries: a top page with two
// frames gives 3 even if one window matches. An opaque origin cannot be named to postMessage,
// hence '*', and then just the top window is addressed.
constexpr const char* kRouterFunction = R"JS(
  var target = JSON.parse(call);
  var windows = [];
  (function walk(w, depth) {
    if (windows.length >= 1000 || depth > 32) return;
    windows.push(w);
    var count = 0;
    try { count = w.length; } catch (e) {}
    for (var i = 0; i < count; i++) {
      try { walk(w[i], depth + 1); } catch (e) {}
    }
  })(window.top, 0);
  var message = { qvBridgeCall: target.key, id: target.id, name: target.name, args: target.args };
  var opaque = target.origin === 'null' || target.origin === '';
  var sent = 0;
  for (var k = 0; k < windows.length; k++) {
    if (opaque && windows[k] !== window.top) continue;
    try {
      windows[k].postMessage(message, opaque ? '*' : target.origin);
      sent++;
    } catch (e) {}
  }
  return sent;
)JS";

// Relies on qvBridgeTopCall, which the document script defines in the top window alone. If another
// document has taken the place of the one called, the keys differ and the answer is
// {"status":"gone"} instead of a run of the function in the wrong page.
constexpr const char* kTopCallFunction = "return window.qvBridgeTopCall(call);";

// Stands at the start of the document script's function, so its return leaves that whole function:
// no key is made, no listener added and no hello sent. The bind keeps webview as the receiver when
// postToHost is called as a plain function. WebView2's postMessage gives no promise, so forward()
// frees the call's pending slot at once.
constexpr const char* kWebViewMessageTransport = R"JS(
  var webview = window.chrome && window.chrome.webview;
  if (!webview || typeof webview.postMessage !== 'function') return;
  var postToHost = webview.postMessage.bind(webview);
)JS";

// Edits text in place and goes on searching behind the inserted value, so a value that contains
// its own placeholder is not expanded again and cannot loop forever. The placeholder must not be
// empty, as an empty one is found at every position.
void ReplaceAll(std::string& text, const std::string& placeholder, const std::string& value) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
}

// Takes a copy, so the templates stay as they are. A marker the text lacks is simply not found,
// which lets one function serve templates with different needs. The closing @ is part of each
// marker: @MAX_PENDING@ does not match within @MAX_PENDING_UNITS@, so the order of these lines is
// free.
std::string WithLimits(std::string text) {
    ReplaceAll(text, "@MAX_PENDING@", std::to_string(kMaxPendingCalls));
    ReplaceAll(text, "@MAX_PENDING_UNITS@", std::to_string(kMaxPendingUnits));
    ReplaceAll(text, "@MAX_CALL_UNITS@", std::to_string(kMaxCallUnits));
    ReplaceAll(text, "@MAX_ARGUMENTS@", std::to_string(kMaxArguments));
    // The tag function uses isInteger and isFinite from the scope it lands in; a template with
    // @TAG@ must declare both.
    ReplaceAll(text, "@TAG@", kTagFunction);
    return text;
}

// Accepts 1 to 64 characters, all ASCII. PageExternalScript depends on this twice: it narrows each
// character to char, and it puts the name between quotes without escaping.
bool IsPlainIdentifier(const std::u16string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'$';
        const bool digit = c >= u'0' && c <= u'9';
        // A digit is refused in first place only: "a1" passes, "1a" does not.
        if (!letter && !(digit && i > 0)) return false;
    }
    return true;
}

}  // namespace

// The transport must define postToHost or return; the hello at the end of the script calls it
// right away.
std::string DocumentScript(const std::string& transport) {
    std::string script = WithLimits(kDocumentTemplate);
    // Put in last, so that marker-like text within the transport is left untouched by the limits.
    ReplaceAll(script, "@TRANSPORT@", transport);
    return script;
}

// Of the markers, this template has @TAG@ alone; the limits find nothing to replace.
std::string PageCallScript() { return WithLimits(kPageCallTemplate); }

// Makes a call of the template's function with the names as an array literal: "play" and "2x" give
// (["play"]); because the second is no identifier. With no usable name the list is [], and the
// page still gets a window.external, frozen and without members.
std::string PageExternalScript(const std::vector<std::u16string>& names) {
    std::string list;
    for (const std::u16string& name : names) {
        if (!IsPlainIdentifier(name)) continue;
        list += list.empty() ? "\"" : ",\"";
        // Loses nothing: the check above let only ASCII through.
        for (const char16_t c : name) list += static_cast<char>(c);
        list += '"';
    }
    return WithLimits(kPageExternalTemplate) + "([" + list + "]);";
}

// This and the two functions below hand out constants without markers, which need no replacing and
// stay valid as long as the program runs.
const char* RouterFunction() { return kRouterFunction; }

const char* TopCallFunction() { return kTopCallFunction; }

const char* WebViewMessageTransport() { return kWebViewMessageTransport; }

}  // namespace bridge
