// Runs at document end in the main window of an unpacked package: signs in through the page,
// leaves the set-up screen, then reports which shipped libraries the program loaded and from where.
(async () => {
  if (new URLSearchParams(location.search).get("overlay") === "1") return;
  const report = (key, value) => console.log(`probe main ${key} ${JSON.stringify(value)}`);
  const pause = () => new Promise((resolve) => setTimeout(resolve, 100));
  const until = async (find) => {
    for (;;) {
      const found = find();
      if (found) return found;
      await pause();
    }
  };
  const button = (text, within = document) =>
    [...within.querySelectorAll("button")].find((entry) => entry.textContent.trim() === text && !entry.disabled);

  (await until(() => button("Continue with Discord"))).click();
  report("clicked", true);
  (await until(() => button("Skip for now"))).click();
  report("signed-in", true);

  const diagnostics = await window.nubrelNative.invoke("diagnostics", {});
  report("libraries", diagnostics.libraries);
})();
