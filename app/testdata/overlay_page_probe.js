// The main page shows the overlay locked with a look of its own; the overlay page reports what
// it rendered once that look has reached it, and the main page where the window settled.
(async () => {
  const role = new URLSearchParams(location.search).get("overlay") === "1" ? "overlay" : "main";
  const report = (key, value) => console.log(`probe ${role} ${key} ${JSON.stringify(value)}`);
  const invoke = (name, args) => window.nubrelNative.invoke(name, args);
  const pause = () => new Promise((resolve) => setTimeout(resolve, 50));
  const look = { background: "#2040c0", opacity: 1, text: "#ffffff", border: "#ff3030" };

  if (role === "overlay") {
    let root = null;
    for (let tries = 0; tries < 400; tries++) {
      root = document.querySelector("main.overlay");
      if (root && getComputedStyle(root).backgroundColor === "rgb(32, 64, 192)") break;
      await pause();
    }
    const text = (selector) => document.querySelector(selector)?.textContent ?? null;
    report("rendered", {
      classes: root?.className ?? null,
      background: root ? getComputedStyle(root).backgroundColor : null,
      heading: text(".overlay-heading strong"),
      networks: text(".overlay-network-list"),
      quality: document.querySelector(".quality-bars")?.getAttribute("title") ?? null,
      lit: document.querySelectorAll(".quality-bars .lit").length,
    });
    return;
  }
  try {
    const stored = (await invoke("overlay_snapshot")).preferences.overlay_options;
    const options = { ...stored, ...look, locked: true, x: 40, y: 40, width: 300, height: 120 };
    await invoke("overlay", { mode: "STANDARD", locked: true, options });
    // Settled: shown at the given width, its height unchanged over ten reads.
    let state;
    let same = 0;
    for (let tries = 0; tries < 400 && same < 10; tries++) {
      const read = await invoke("plugin:test|window_state", { label: "overlay" });
      same = read.visible && read.width === 300 && read.height === state?.height ? same + 1 : 0;
      state = read;
      await pause();
    }
    report("settled", state);
  } catch (error) {
    report("failed", String(error));
  }
})();
