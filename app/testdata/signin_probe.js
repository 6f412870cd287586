// Runs at document end in the main window of a test build, after probe_helpers.js: asks the
// service who is signed in, signs in through the page when nobody is, reports the sign-in
// address the page shows when no browser opened it, and when the page leaves its welcome.
(async () => {
  if (new URLSearchParams(location.search).get("overlay") === "1") return;
  const welcome = ["Welcome aboard.", "Bienvenue à bord."];
  const heading = () => document.querySelector(".login-form h1")?.textContent ?? null;

  const me = await call("api", { path: "/api/v1/me", method: "GET" });
  report("me", me);
  if (me.error) {
    let button = null;
    while (!(button = document.querySelector(".login-button")) || button.disabled) await pause();
    button.click();
    report("clicked", true);
    until(() => document.querySelector(".sign-in-address input")).then((field) => report("address", field.value));
  }
  while (heading() !== null && welcome.includes(heading())) await pause();
  report("signed-in", heading() ?? "main");
})();
