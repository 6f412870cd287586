// Runs at document end in the main window of a test build, after probe_helpers.js: opens the
// diagnostics view once the main shell shows.
(async () => {
  if (new URLSearchParams(location.search).get("overlay") === "1") return;
  (await until(() => button("Diagnostics", document.querySelector(".sidebar nav") ?? document))).click();
})();
