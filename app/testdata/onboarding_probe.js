// Runs at document end in the main window of a test build, after probe_helpers.js: signs in
// through the page, waits for onboarding, starts capturing the common binding's primary slot, and
// reports the binding that the next key press becomes, as shown and as stored.
(async () => {
  if (new URLSearchParams(location.search).get("overlay") === "1") return;
  const slotButton = () => document.querySelector(".setup .binding-slot .binding-control button");

  const login = await until(() => {
    const button = document.querySelector(".login-button");
    return button && !button.disabled ? button : null;
  });
  login.click();
  report("clicked", true);
  await until(() => document.querySelector(".setup h1"));
  report("onboarding", document.querySelector(".setup h1").textContent);

  slotButton().click();
  await until(() => (slotButton().textContent === "Press a button…" ? slotButton() : null));
  report("capturing", true);
  await until(() => (slotButton().textContent !== "Press a button…" ? slotButton() : null));
  // The page shows the binding as its save starts; the stored record has it once the file is
  // written, which a busy disk delays.
  let stored = await window.nubrelNative.invoke("preferences", {});
  for (let waited = 0; stored.bindings.length === 0 && waited < 100; waited++) {
    await pause();
    stored = await window.nubrelNative.invoke("preferences", {});
  }
  report("bound", { shown: slotButton().textContent, bindings: stored.bindings });
})();
