// Runs at document end in the main window of a test build, after probe_helpers.js. Signs in
// through the page, leaves the set-up screen, opens the radio console and asks for an audio file;
// reports the imported media, then plays it with "Play now" and reports the station on air and
// the level being sent.
(async () => {
  if (new URLSearchParams(location.search).get("overlay") === "1") return;
  const mediaRow = (title) =>
    [...document.querySelectorAll(".media-table tbody tr")].find((entry) => entry.querySelector("strong")?.textContent === title);
  const banner = () => document.querySelector("[role=alert]")?.textContent ?? null;

  (await until(() => button("Continue with Discord"))).click();
  report("clicked", true);
  (await until(() => button("Skip for now"))).click();
  report("shell", true);

  (await until(() => button("Radio", document.querySelector(".sidebar nav") ?? document))).click();
  (await until(() => button("Add audio file"))).click();
  report("choosing", true);

  const row = await until(() => mediaRow("radio-tone") ?? (banner() ? "failed" : null));
  if (row === "failed") {
    report("import-failed", banner());
    return;
  }
  report("imported", { duration: row.querySelector("td:nth-child(3)").textContent, size: row.querySelector("td:nth-child(4)").textContent });

  (await until(() => button("Play now", row))).click();
  const onAir = await until(() => {
    if (banner()) return "failed";
    const live = document.querySelector(".on-air-indicator.live");
    return live && document.querySelector(".radio-on-air h2")?.textContent === "radio-tone" ? live : null;
  });
  if (onAir === "failed") {
    report("play-failed", banner());
    return;
  }
  report("on-air", document.querySelector(".radio-source")?.textContent ?? "");

  const level = await until(() => {
    const text = document.querySelector(".radio-tx-head output")?.textContent ?? "";
    return text.startsWith("Average −∞") ? null : text;
  });
  report("tx-level", level);
})();
