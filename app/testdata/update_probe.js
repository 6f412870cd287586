// Runs at document end in both windows of a test build: the main window reports its version and
// the libraries it loaded, then asks for an update every half second until one is offered and
// installs it, reporting its progress and its answer. While it waits it reports the first
// diagnostics that measure a voice room, and once more after the answer.
(async () => {
  if (new URLSearchParams(location.search).get("overlay") === "1") return;
  const diagnostics = async () => (await call("diagnostics", { detailedStats: false })).ok;
  window.nubrelNative.listen("update-progress", (payload) => report("progress", payload));
  const started = await diagnostics();
  report("started", { version: started?.version, libraries: started?.libraries });
  let roomsReported = false;
  for (;;) {
    const checked = await call("check_update");
    if (checked.ok?.available) break;
    if (!roomsReported) {
      const snapshot = await diagnostics();
      if (snapshot?.network?.length > 0) {
        report("rooms", snapshot);
        roomsReported = true;
      }
    }
    await new Promise((resolve) => setTimeout(resolve, 500));
  }
  report("installed", await call("install_update"));
  report("rooms-after", await diagnostics());
})();
