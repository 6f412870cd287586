// Reports the main window's geometry whenever it changes; the key "q" closes the window. Once a
// double click has been dispatched, asks for the scale factor, which the main page never does: a
// marker that follows every window command the double click made.
(async () => {
  if (new URLSearchParams(location.search).get("overlay") === "1") return;
  const report = (key, value) => console.log(`probe main ${key} ${JSON.stringify(value)}`);
  const state = () => window.nubrelNative.invoke("plugin:test|window_state", { label: "main" });
  document.addEventListener("keydown", (event) => {
    if (event.key === "q") window.nubrelNative.invoke("plugin:window|close", {});
  });
  window.addEventListener("dblclick", () => {
    setTimeout(() => window.nubrelNative.invoke("plugin:window|scale_factor", {}).catch(() => {}), 0);
  }, true);
  let last = "";
  const watch = async () => {
    const { x, y, width, height } = await state();
    const text = `${x},${y},${width}x${height}`;
    if (text !== last) report("geometry", (last = text));
    setTimeout(watch, 50);
  };
  await watch();
  report("ready", location.href);
  const titleBar = () => {
    if (document.querySelector(".window-titlebar")) report("titlebar", true);
    else setTimeout(titleBar, 50);
  };
  titleBar();
})();
