// Reports the language the client started on, then closes the main window, which saves
// "window.json" on the way out.
(async () => {
  if (new URLSearchParams(location.search).get("overlay") === "1") return;
  const preferences = await call("preferences", {});
  report("language", preferences.ok ? preferences.ok.language : preferences.error);
  report("ready", location.href);
  await call("plugin:window|close", {});
})();
