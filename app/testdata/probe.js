// Runs at document end in both windows of a test build and reports on the console.
(async () => {
  const role = new URLSearchParams(location.search).get("overlay") === "1" ? "overlay" : "main";
  const report = (key, value) => console.log(`probe ${role} ${key} ${JSON.stringify(value)}`);
  const call = async (name, args) => {
    try {
      return { ok: await window.nubrelNative.invoke(name, args) };
    } catch (error) {
      return { error };
    }
  };
  const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

  report("state-main", await call("plugin:test|window_state", { label: "main" }));
  report("state-overlay", await call("plugin:test|window_state", { label: "overlay" }));
  report("ptt", await call("ptt", {}));
  report("Ptt", await call("Ptt", {}));
  report("task", await call("radio_takeover"));
  report("set_position", await call("plugin:window|set_position", { label: role }));
  report("is_maximized", await call("plugin:window|is_maximized", { label: role }));

  const response = await fetch("/index.html");
  report("policy", response.headers.get("content-security-policy"));

  window.__inlineRan = false;
  const inline = document.createElement("script");
  inline.textContent = "window.__inlineRan = true;";
  document.body.append(inline);
  await nextTask();
  report("inline-ran", window.__inlineRan);

  report("frozen", Object.isFrozen(window.nubrelNative) &&
    !Object.getOwnPropertyDescriptor(window, "nubrelNative").writable);

  const stop = window.nubrelNative.listen("test-second-instance", (payload) => {
    report("event", payload);
    stop();
  });
  report("ready", location.href);
  if (role === "main") {
    location.href = "https://example.org/elsewhere";
    setTimeout(() => report("after-navigation", location.href), 300);
  }
})();
