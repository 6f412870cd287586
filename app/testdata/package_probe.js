// Runs at document end in the main window of an unpacked package: signs in through the page,
// then reports which shipped libraries the program loaded and from where.
(async () => {
  if (new URLSearchParams(location.search).get("overlay") === "1") return;
  const report = (key, value) => console.log(`probe main ${key} ${JSON.stringify(value)}`);
  const pause = () => new Promise((resolve) => setTimeout(resolve, 100));
  const welcome = ["Welcome aboard.", "Bienvenue à bord."];
  const heading = () => document.querySelector(".login-form h1")?.textContent ?? null;

  let button = null;
  while (!(button = document.querySelector(".login-button")) || button.disabled) await pause();
  button.click();
  report("clicked", true);
  while (heading() !== null && welcome.includes(heading())) await pause();
  report("signed-in", heading() ?? "main");

  const diagnostics = await window.nubrelNative.invoke("diagnostics", {});
  report("libraries", diagnostics.libraries);
})();
