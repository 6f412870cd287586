// After probe_helpers.js, the main page asks the audio commands for the devices, then for the
// diagnostics and the capture meter until both streams run and the test tone is metered.
(async () => {
  if (new URLSearchParams(location.search).get("overlay") === "1") return;
  report("devices", await call("audio_devices"));
  let diagnostics;
  for (let tries = 0; tries < 100; tries++) {
    diagnostics = await call("diagnostics", { detailedStats: false });
    if (diagnostics.ok && diagnostics.ok.microphone && diagnostics.ok.output) break;
    await pause();
  }
  report("diagnostics", diagnostics);
  let meter;
  for (let tries = 0; tries < 100; tries++) {
    meter = await call("capture_meter");
    if (meter.ok && meter.ok.active) break;
    await pause();
  }
  report("meter", meter);
  report("unknown-device", await call("configure_audio", { input: "NoSuchMic" }));
  report("after-unknown", await call("diagnostics", {}));
  report("ready", location.href);
})();
