#pragma once

// The script side of the web view's bridge. Nothing is ever spliced into these
// texts: values reach them as call arguments or as posted messages.
namespace platform::gtk::bridge {

// The script message channel, window.webkit.messageHandlers.<kChannel>.
inline constexpr const char* kChannel = "qvBridge";
// The isolated script world the router runs in, out of the pages' reach.
inline constexpr const char* kRouterWorld = "qvBridgeRouter";

// Runs at the start of every document, in every frame. It gives the document a
// secret key, announces it ("hello" with the address and origin), defines
// window.external with exactly the four names (each call posts "external"
// with the typed arguments; a refusal is written to the console), reports the
// document's load and its end ("load", "gone"), and runs the calls the host
// makes: a frame's come from the router (a "message" carrying its key) and are
// answered by posting "result"; the top document's come through
// qvBridgeTopCall (kTopCallFunction) and return the result.
// Values are tagged: s string, i 32-bit integer, r other number, b boolean,
// n null, u undefined, o anything else.
inline constexpr const char* kDocumentScript = R"JS((function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.qvBridge;
  if (!channel) return;
  var postToHost = channel.postMessage.bind(channel);
  var words = new Uint32Array(4);
  window.crypto.getRandomValues(words);
  var key = [words[0], words[1], words[2], words[3]].map(function (n) { return n.toString(16); }).join('.');

  function tag(value) {
    switch (typeof value) {
      case 'string': return { t: 's', v: value };
      case 'number':
        return Number.isInteger(value) && value >= -2147483648 && value <= 2147483647
          ? { t: 'i', v: value } : { t: 'r', v: value };
      case 'bigint': return { t: 'r', v: Number(value) };
      case 'boolean': return { t: 'b', v: value };
      case 'undefined': return { t: 'u' };
      default: return value === null ? { t: 'n' } : { t: 'o' };
    }
  }
  function send(message) {
    message.key = key;
    return postToHost(message);
  }

  var external = Object.create(null);
  ['JsCallClient', 'getGsName', 'getNewMsg', 'Ri360Ziva'].forEach(function (name) {
    external[name] = function () {
      var args = [];
      for (var i = 0; i < arguments.length; i++) args.push(tag(arguments[i]));
      var reply = send({ kind: 'external', name: name, args: args });
      if (reply && typeof reply.then === 'function') {
        reply.then(null, function (error) {
          console.warn('window.external.' + name + ': ' + (error && error.message ? error.message : error));
        });
      }
    };
  });
  Object.freeze(external);
  try {
    Object.defineProperty(window, 'external', { value: external, enumerable: true, configurable: false, writable: false });
  } catch (e) {
    console.warn('window.external could not be defined: ' + e);
  }

  function callGlobal(name, args) {
    var target;
    try {
      if (!(name in window)) return { status: 'unknown' };
      target = window[name];
    } catch (e) {
      return { status: 'failed', message: String(e) };
    }
    if (typeof target !== 'function') return { status: 'failed', message: 'not a function' };
    try {
      return { status: 'ok', value: tag(target.apply(window, args)) };
    } catch (e) {
      return { status: 'failed', message: String(e && e.message ? e.message : e) };
    }
  }

  // The host calls the top document straight from the page's world (a hop
  // through the router and postMessage costs a task per call). Only this
  // document's key opens it: a call meant for a document now gone is refused.
  if (window === window.top) {
    Object.defineProperty(window, 'qvBridgeTopCall', {
      value: function (callKey, name, count, args) {
        if (callKey !== key) return { status: 'gone' };
        var list = [];
        for (var a = 0; a < count; a++) list.push(String(args[String(a)]));
        return callGlobal(String(name), list);
      }
    });
  }

  window.addEventListener('message', function (event) {
    var data = event.data;
    if (!data || typeof data !== 'object' || data.qvBridgeCall !== key) return;
    event.stopImmediatePropagation();
    var args = Array.isArray(data.args) ? data.args.map(String) : [];
    var result = callGlobal(String(data.name), args);
    result.kind = 'result';
    result.id = data.id;
    send(result);
  }, true);
  window.addEventListener('load', function () { send({ kind: 'load', url: location.href }); });
  window.addEventListener('pagehide', function () { send({ kind: 'gone' }); });
  send({ kind: 'hello', url: location.href, top: window === window.top, origin: String(self.origin || location.origin) });
})();)JS";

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

// The body of a function run in the top frame's page world with the
// arguments key, name, count and args (as for the router): the call of the
// top document, whose result ({ status, value }) it returns.
inline constexpr const char* kTopCallFunction = "return window.qvBridgeTopCall(key, name, count, args);";

// Keeps the page area free of scroll bars, in every frame.
inline constexpr const char* kNoScrollBarsStyle = "html, body { overflow: hidden !important; }";

}  // namespace platform::gtk::bridge
