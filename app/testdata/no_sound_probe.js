// Runs at document end in the main window of a test build whose machine has no sound server,
// after probe_helpers.js: reports the organisation the page shows for the stored session, then
// the audio commands' answers.
(async () => {
  if (new URLSearchParams(location.search).get("overlay") === "1") return;
  // The sidebar's choice, or the set-up screen's eyebrow on a first start.
  const organization = () =>
    document.querySelector(".sidebar-organization select")?.selectedOptions[0]?.textContent ||
    document.querySelector(".setup .eyebrow")?.textContent ||
    null;

  while (!organization()) await pause();
  report("organization", organization());
  report("capture_meter", await call("capture_meter"));
  report("connection_quality", await call("connection_quality"));
  report("audio_devices", await call("audio_devices"));
  report("configure_audio", await call("configure_audio", {}));
  report("microphone_test", await call("microphone_test", { enabled: true }));
  report("diagnostics", await call("diagnostics", { detailedStats: false }));
})();
