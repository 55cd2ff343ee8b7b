#pragma once

// The script side of the web view's bridge. Nothing is ever spliced into these
// texts: values reach them as call arguments or as posted messages.
//
// Two halves per document. The bridge proper runs in an isolated script world:
// the page's script cannot see its variables, its key or its message channel,
// nor change the built-ins it uses, so whatever reaches the host on the channel
// (which document, its address, its calls) comes from the bridge, never from
// the page. The page-world half only carries what must happen in the page's own
// world, by synchronous DOM events on the document: window.external calls to
// the bridge, and the host's calls of page functions from it.
#include <string>
#include <vector>

namespace platform::gtk::bridge {

// The script message channel, window.webkit.messageHandlers.<kChannel>, in the
// isolated world only.
inline constexpr const char* kChannel = "qvBridge";
// The isolated script world of the bridge and of the router.
inline constexpr const char* kWorld = "qvBridge";

// What one document may have on its way to the host at once, and what one
// window.external call may carry (its arguments as JSON text, in UTF-16 units).
inline constexpr int kMaxPendingCalls = 64;
inline constexpr int kMaxPendingUnits = 1 << 20;
inline constexpr int kMaxCallUnits = 64 * 1024;
inline constexpr int kMaxArguments = 16;

// The isolated half, at the start of every document in every frame. It gives
// the document a secret key, announces it ("hello" with the address, origin and
// whether it is the top one), reports its load and its end ("load", "gone"),
// forwards the page's window.external calls ("external" with the typed
// arguments and the document's address) within the bounds above, and runs the
// calls the host makes: a frame's come from the router (a "message" carrying
// its key) and are answered by posting "result"; the top document's come
// through qvBridgeTopCall (kTopCallFunction) and return the result.
// Values are tagged: s string, i 32-bit integer, r other number (a text for
// NaN and the infinities, which JSON lacks), b boolean, n null, u undefined,
// o anything else.
inline constexpr const char* kDocumentScript = R"JS((function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.qvBridge;
  if (!channel) return;
  var postToHost = channel.postMessage.bind(channel);
  var words = new Uint32Array(4);
  window.crypto.getRandomValues(words);
  var key = [words[0], words[1], words[2], words[3]].map(function (n) { return n.toString(16); }).join('.');
  var MAX_PENDING = 64, MAX_PENDING_UNITS = 1048576, MAX_CALL_UNITS = 65536, MAX_ARGUMENTS = 16;
  var pending = 0, pendingUnits = 0;

  function send(message) {
    message.key = key;
    return postToHost(message);
  }
  function warn(text) { console.warn('window.external: ' + text); }
  function revive(tagged) {
    if (!tagged || typeof tagged !== 'object') return { t: 'u' };
    if (tagged.t === 'r' && typeof tagged.v === 'string') return { t: 'r', v: Number(tagged.v) };
    return tagged;
  }

  function forward(text) {
    if (typeof text !== 'string') return;
    if (text.length > MAX_CALL_UNITS) return warn('a call too large was refused');
    if (pending >= MAX_PENDING || pendingUnits + text.length > MAX_PENDING_UNITS) {
      return warn('too many calls waiting: one was dropped');
    }
    var call;
    try { call = JSON.parse(text); } catch (e) { return; }
    if (!call || typeof call.name !== 'string' || !Array.isArray(call.args)) return;
    if (call.args.length > MAX_ARGUMENTS) return warn('too many arguments: the call was refused');
    pending++;
    pendingUnits += text.length;
    var size = text.length;
    var done = function () { pending--; pendingUnits -= size; };
    var reply = send({ kind: 'external', name: call.name, args: call.args.map(revive), url: location.href });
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
      document.dispatchEvent(new CustomEvent('qvbridge-call', { detail: JSON.stringify({ name: name, args: args }) }));
    } finally {
      document.removeEventListener('qvbridge-result', listener, true);
    }
    var result = null;
    try { result = answer === null ? null : JSON.parse(answer); } catch (e) {}
    if (!result || typeof result !== 'object' || typeof result.status !== 'string') {
      return { status: 'failed', message: 'no answer' };
    }
    return { status: result.status, value: revive(result.value) };
  }

  if (window === window.top) {
    Object.defineProperty(window, 'qvBridgeTopCall', {
      value: function (callKey, name, count, args) {
        if (callKey !== key) return { status: 'gone' };
        var list = [];
        for (var a = 0; a < count; a++) list.push(String(args[String(a)]));
        return callPage(String(name), list);
      }
    });
  }

  window.addEventListener('message', function (event) {
    var data = event.data;
    if (!data || typeof data !== 'object' || data.qvBridgeCall !== key || event.source !== window.top) return;
    event.stopImmediatePropagation();
    var args = Array.isArray(data.args) ? data.args.map(String) : [];
    var result = callPage(String(data.name), args);
    result.kind = 'result';
    result.id = data.id;
    send(result);
  }, true);
  window.addEventListener('load', function () { send({ kind: 'load', url: location.href }); });
  window.addEventListener('pagehide', function () { send({ kind: 'gone' }); });
  send({ kind: 'hello', url: location.href, top: window === window.top, origin: String(self.origin) });
})();)JS";

// The page-world half that runs page functions for the bridge, in every
// document. It keeps its own references to the built-ins it needs, taken
// before the page's script runs.
inline constexpr const char* kPageCallScript = R"JS((function () {
  'use strict';
  var doc = document;
  var listen = EventTarget.prototype.addEventListener;
  var dispatch = EventTarget.prototype.dispatchEvent;
  var Custom = CustomEvent;
  var stringify = JSON.stringify, parse = JSON.parse;
  var isInteger = Number.isInteger, isFinite = Number.isFinite;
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
  }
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

// The page-world window.external, only in views whose host offers an external
// object: a function of the names the host's object offers (a JSON array of
// plain identifiers, see PageExternalScript). Each call hands its tagged
// arguments to the bridge as JSON text; arguments too large are refused here,
// before any copy.
inline constexpr const char* kPageExternalFunction = R"JS((function (names) {
  'use strict';
  var doc = document;
  var dispatch = EventTarget.prototype.dispatchEvent;
  var Custom = CustomEvent;
  var stringify = JSON.stringify;
  var isInteger = Number.isInteger, isFinite = Number.isFinite;
  var warn = console.warn.bind(console);
  var MAX_CALL_UNITS = 65536, MAX_ARGUMENTS = 16;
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
  }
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

// The body of a function run in the top frame's isolated world with the
// arguments key, origin, id, name, count and args (a dictionary "0", "1", ...
// of count strings, as the engine passes no arrays): it posts the call to every window
// of the frame tree, addressed to the document's origin, so that only the
// document holding the key runs it. A document of an opaque origin can only
// be the top one, which alone is addressed then. Returns how many windows
// were addressed.
inline constexpr const char* kRouterFunction = R"JS(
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
  var list = [];
  for (var a = 0; a < count; a++) list.push(String(args[String(a)]));
  var message = { qvBridgeCall: key, id: id, name: name, args: list };
  var opaque = origin === 'null' || origin === '';
  var sent = 0;
  for (var k = 0; k < windows.length; k++) {
    if (opaque && windows[k] !== window.top) continue;
    try {
      windows[k].postMessage(message, opaque ? '*' : origin);
      sent++;
    } catch (e) {}
  }
  return sent;
)JS";

// The body of a function run in the top frame's isolated world with the
// arguments key, name, count and args (as for the router): the call of the
// top document, whose result ({ status, value }) it returns.
inline constexpr const char* kTopCallFunction = "return window.qvBridgeTopCall(key, name, count, args);";

// Keeps the page area free of scroll bars, in every frame.
inline constexpr const char* kNoScrollBarsStyle = "html, body { overflow: hidden !important; }";

// The page-world script for the names an external object offers: the fixed
// function above applied to a JSON array of them. Only plain ASCII identifiers
// are listed; any other name is left out (no page could call it by name, and
// it never reaches the script text).
std::string PageExternalScript(const std::vector<std::u16string>& names);

}  // namespace platform::gtk::bridge
