// Runs at document end in both windows of a test build: the main window reports the first
// diagnostics that measure a voice room.
(async () => {
  if (new URLSearchParams(location.search).get("overlay") === "1") return;
  for (;;) {
    try {
      const snapshot = await window.nubrelNative.invoke("diagnostics", { detailedStats: false });
      if (snapshot.network.length > 0) {
        console.log(`probe main rooms ${JSON.stringify(snapshot)}`);
        return;
      }
    } catch (error) {
      console.log(`probe main diagnostics-failed ${JSON.stringify(String(error))}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 500));
  }
})();
