// Runs at document end in the main window of an unpacked package, after probe_helpers.js: signs
// in through the page, leaves the set-up screen, then reports the first diagnostics that measure a
// voice room, which name the shipped libraries the program loaded and where from.
(async () => {
  if (new URLSearchParams(location.search).get("overlay") === "1") return;
  (await until(() => button("Continue with Discord"))).click();
  report("clicked", true);
  (await until(() => button("Skip for now"))).click();
  report("signed-in", true);

  for (;;) {
    try {
      const snapshot = await window.nubrelNative.invoke("diagnostics", { detailedStats: false });
      if (snapshot.network.length > 0) {
        report("rooms", snapshot);
        return;
      }
    } catch (error) {
      report("diagnostics-failed", String(error));
    }
    await new Promise((resolve) => setTimeout(resolve, 500));
  }
})();
