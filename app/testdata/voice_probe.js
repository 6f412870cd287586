// Runs at document end in the main window of a test build, after probe_helpers.js. Signs in
// through the page, activates the devices on the set-up screen and leaves it, joins "Logistics"
// from the communications table, waits for its room, selects it for transmission, and reports
// where the push-to-talk button is once it can be pressed; then reports the transmission the page
// shows and its end.
(async () => {
  if (new URLSearchParams(location.search).get("overlay") === "1") return;
  await signInWithDevices();
  await joinAndSelect("Logistics");

  // The button's centre is reported once it stays put between two looks and nothing covers it:
  // a notice or a row arriving later moves it, and a press sent to the old place misses.
  let last = null;
  const centre = await until(() => {
    const found = document.querySelector(".ptt-compact");
    if (!found || found.disabled || document.querySelector(".transmission-network strong")?.textContent !== "Logistics") return null;
    const box = found.getBoundingClientRect();
    const at = { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
    const steady = last && last.x === at.x && last.y === at.y;
    last = at;
    return steady && document.elementFromPoint(at.x, at.y)?.closest(".ptt-compact") === found ? at : null;
  });
  report("ptt-ready", centre);

  await until(() => document.querySelector(".ptt-compact.transmitting"));
  report("transmitting", document.querySelector(".speaker-chip.tx")?.textContent ?? "");
  await until(() => !document.querySelector(".ptt-compact.transmitting"));
  report("released", true);
})();
