// The main page shows the overlay locked, then unlocked on the key "u"; the overlay page
// reports the clicks that reach it. The key "s" shows it locked and smaller than GTK's fallback
// size of a window whose page asks for none.
(async () => {
  const role = new URLSearchParams(location.search).get("overlay") === "1" ? "overlay" : "main";
  const report = (key, value) => console.log(`probe ${role} ${key} ${JSON.stringify(value)}`);
  const invoke = (name, args) => window.nubrelNative.invoke(name, args);
  if (role === "overlay") {
    document.addEventListener("mousedown", () => report("clicked", true));
    report("ready", location.href);
    return;
  }
  const show = async (locked, width = 300, height = 200, key = locked ? "locked" : "unlocked") => {
    const stored = (await invoke("overlay_snapshot")).preferences.overlay_options;
    const options = { ...stored, locked, x: 40, y: 40, width, height };
    await invoke("overlay", { mode: "STANDARD", locked, options });
    // The X server applies a resize a moment later; the state is in physical pixels.
    let state;
    for (let tries = 0; tries < 500; tries++) {
      state = await invoke("plugin:test|window_state", { label: "overlay" });
      if (state.width === width * window.devicePixelRatio && state.height === height * window.devicePixelRatio) break;
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    report(key, state);
  };
  document.addEventListener("keydown", (event) => {
    if (event.key === "u") show(false);
    // Taller than the fitted content, so the height stays the one asked.
    if (event.key === "s") show(true, 120, 150, "small");
  });
  try {
    await show(true);
    report("ready", location.href);
  } catch (error) {
    report("failed", String(error));
  }
})();
