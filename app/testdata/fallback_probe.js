// Runs at document end in the main window of a test build, after probe_helpers.js. Reports what
// the native side says of the bindings' reach, then captures the next key and reports it.
(async () => {
  if (new URLSearchParams(location.search).get("overlay") === "1") return;
  await until(() => button("Continue with Discord"));
  report("reach", (await call("global_shortcuts", {})).ok);
  window.nubrelNative.listen("binding-captured", (captured) => report("captured", captured));
  await call("capture_binding", { enabled: true });
  report("capturing", true);
})();
