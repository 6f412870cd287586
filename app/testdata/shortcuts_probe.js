// Runs at document end in the main window of a test build, after probe_helpers.js. Signs in,
// leaves the set-up screen, joins "Logistics" and makes it the active network; reports the
// transmission that a global shortcut starts and its end; then captures a new key for the common
// push-to-talk in the settings view and reports the notes the binding editor shows once the
// desktop has taken it.
(async () => {
  if (new URLSearchParams(location.search).get("overlay") === "1") return;
  await signInWithDevices();
  await joinAndSelect("Logistics");
  await until(() => document.querySelector(".transmission-network strong")?.textContent === "Logistics");
  report("active", true);

  await until(() => document.querySelector(".ptt-compact.transmitting"));
  report("transmitting", true);
  await until(() => !document.querySelector(".ptt-compact.transmitting"));
  report("released", true);

  (await until(() => document.querySelector('button[title="Settings"]'))).click();
  (await until(() => button("Controls and shortcuts"))).click();
  const common = await until(() =>
    [...document.querySelectorAll(".binding-field")].find((field) => field.firstElementChild?.textContent === "Common PTT"),
  );
  common.querySelector(".binding-slot button").click();
  await until(() => document.getElementById("binding-title"));
  report("capturing", true);

  await until(() => [...document.querySelectorAll(".binding-note")].some((note) => note.textContent.startsWith("Desktop shortcut")));
  report("notes", [...document.querySelectorAll(".binding-note")].map((note) => note.textContent));
})();
