// The main page shows the overlay locked, then unlocked on the key "u"; the overlay page
// reports the clicks that reach it.
(async () => {
  const role = new URLSearchParams(location.search).get("overlay") === "1" ? "overlay" : "main";
  const report = (key, value) => console.log(`probe ${role} ${key} ${JSON.stringify(value)}`);
  const invoke = (name, args) => window.nubrelNative.invoke(name, args);
  if (role === "overlay") {
    document.addEventListener("mousedown", () => report("clicked", true));
    report("ready", location.href);
    return;
  }
  const show = async (locked) => {
    const stored = (await invoke("overlay_snapshot")).preferences.overlay_options;
    const options = { ...stored, locked, x: 40, y: 40, width: 300, height: 200 };
    await invoke("overlay", { mode: "STANDARD", locked, options });
    // The X server applies a resize a moment later; the state is in physical pixels.
    let state;
    for (let tries = 0; tries < 100; tries++) {
      state = await invoke("plugin:test|window_state", { label: "overlay" });
      if (state.width === 300 * window.devicePixelRatio) break;
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    report(locked ? "locked" : "unlocked", state);
  };
  document.addEventListener("keydown", (event) => {
    if (event.key === "u") show(false);
  });
  try {
    await show(true);
    report("ready", location.href);
  } catch (error) {
    report("failed", String(error));
  }
})();
