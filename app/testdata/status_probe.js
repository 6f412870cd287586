// Runs at document end in the main window of a test build, after probe_helpers.js: reports what
// the window shows (statuses, the push-to-talk button, the level meter and quality bars, the
// banner, and the diagnostics view when it is open) each time it changes, and at least every 2 s
// with what the native side says of the two sound streams and of each room; `at` is the page's
// clock in ms.
(async () => {
  if (new URLSearchParams(location.search).get("overlay") === "1") return;
  const text = (selector) => document.querySelector(selector)?.textContent.trim() ?? null;
  const texts = (selector) => [...document.querySelectorAll(selector)].map((element) => element.textContent.trim());
  let native = null;
  let last = "";
  let reported = 0;
  for (;;) {
    if (performance.now() - reported >= 2000) {
      const snapshot = await call("diagnostics", { detailedStats: false });
      native = snapshot.ok
        ? {
            microphone: snapshot.ok.microphone,
            output: snapshot.ok.output,
            rooms: Object.fromEntries(snapshot.ok.network.map((room) => [room.network_id, room.state])),
          }
        : null;
    }
    const shown = {
      header: text(".page-header .badge"),
      sidebar: text(".sidebar .connection"),
      ptt: document.querySelector(".ptt-compact")?.disabled === false ? "enabled" : "disabled",
      meter: Number(document.querySelector(".level-mini")?.value ?? -1),
      quality: document.querySelector(".speaker-quality")?.getAttribute("aria-label") ?? null,
      banner: text('.error[role="alert"] span'),
      networks: [...document.querySelectorAll(".network-table tbody tr")].map((row) => [
        row.querySelector("strong")?.textContent.trim(),
        row.querySelector("td:nth-child(6)")?.textContent.trim(),
      ]),
      summary: texts(".diagnostic-summary > div"),
      rows: [...document.querySelectorAll(".diagnostic-table tbody tr")].map((row) => [...row.querySelectorAll("td")].map((cell) => cell.textContent.trim())),
      audio: texts(".diagnostic-list dd"),
      native,
    };
    const line = JSON.stringify(shown);
    if (line !== last || performance.now() - reported >= 2000) {
      report("shown", { ...shown, at: Math.round(performance.now()) });
      last = line;
      reported = performance.now();
    }
    await pause();
  }
})();
