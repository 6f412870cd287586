// Runs at document end in the main window of a test build, after probe_helpers.js. Signs in
// through the page, activates the devices on the set-up screen and leaves it, joins "Logistics"
// from the communications table, waits for its room, selects it for transmission, and reports
// where the push-to-talk button is once it can be pressed; then reports the transmission the page
// shows and its end.
(async () => {
  if (new URLSearchParams(location.search).get("overlay") === "1") return;
  await signInWithDevices();
  await joinAndSelect("Logistics");

  const ptt = await until(() => {
    const found = document.querySelector(".ptt-compact");
    return found && !found.disabled && document.querySelector(".transmission-network strong")?.textContent === "Logistics" ? found : null;
  });
  const box = ptt.getBoundingClientRect();
  report("ptt-ready", { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) });

  await until(() => document.querySelector(".ptt-compact.transmitting"));
  report("transmitting", document.querySelector(".speaker-chip.tx")?.textContent ?? "");
  await until(() => !document.querySelector(".ptt-compact.transmitting"));
  report("released", true);
})();
