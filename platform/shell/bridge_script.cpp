#include "platform/shell/bridge_script.h"

namespace nubrel::platform::shell {

std::string_view bridge_script() {
  return R"js((() => {
  "use strict";
  const channel = window.webkit.messageHandlers.nubrel;
  const listeners = new Map();

  const errorText = (error) =>
    error !== null && typeof error === "object" && "message" in error ? String(error.message)
                                                                       : String(error);

  const invoke = (name, args) => {
    const bytes = args instanceof ArrayBuffer || ArrayBuffer.isView(args);
    const message = {
      name: String(name),
      bytes,
      args: bytes ? "" : JSON.stringify(args === undefined ? {} : args),
    };
    return channel.postMessage(message).then(
      (text) => JSON.parse(text),
      (error) => { throw errorText(error); });
  };

  const listen = (name, handler) => {
    const key = String(name);
    if (!listeners.has(key)) listeners.set(key, new Set());
    const entry = (payload) => handler(payload);
    listeners.get(key).add(entry);
    return () => { listeners.get(key)?.delete(entry); };
  };

  const receive = (name, payloadText) => {
    const handlers = listeners.get(name);
    if (!handlers || handlers.size === 0) return;
    const payload = JSON.parse(payloadText);
    for (const handler of [...handlers]) {
      try { handler(payload); } catch (error) { console.error(error); }
    }
  };

  Object.defineProperty(window, "nubrelNative", {
    value: Object.freeze({ invoke, listen }),
    writable: false, configurable: false, enumerable: true,
  });
  Object.defineProperty(window, "__nubrelReceive", {
    value: receive, writable: false, configurable: false, enumerable: false,
  });

  document.addEventListener("mousedown", (event) => {
    const target = event.target;
    if (event.button !== 0 || !(target instanceof Element)) return;
    if (!target.hasAttribute("data-nubrel-drag-region")) return;
    event.preventDefault();
    const command = event.detail === 2 ? "plugin:window|internal_toggle_maximize"
                                       : "plugin:window|start_dragging";
    invoke(command).catch(() => {});
  }, true);

  // The second press has toggled maximise already: the double click that follows must not reach
  // a handler of the page that would toggle it back.
  document.addEventListener("dblclick", (event) => {
    const target = event.target;
    if (event.button !== 0 || !(target instanceof Element)) return;
    if (target.hasAttribute("data-nubrel-drag-region")) event.stopImmediatePropagation();
  }, true);
})();
)js";
}

}  // namespace nubrel::platform::shell
