// Named before a probe in NUBREL_TEST_PROBE: what the probes that drive the main window's page
// share. It runs in every window and does nothing by itself.
const report = (key, value) => console.log(`probe main ${key} ${JSON.stringify(value)}`);
// A command's answer as { ok } or its failure as { error }.
const call = async (name, args) => {
  try {
    return { ok: await window.nubrelNative.invoke(name, args) };
  } catch (error) {
    return { error };
  }
};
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
// Signs in through the page ("clicked" once it started), activates the devices on the set-up
// screen and leaves it ("shell").
const signInWithDevices = async () => {
  (await until(() => button("Continue with Discord"))).click();
  report("clicked", true);
  (await until(() => button("Activate devices"))).click();
  await until(() => button("Activate devices"));
  (await until(() => button("Skip for now"))).click();
  report("shell", true);
};
const networkRow = (name) =>
  [...document.querySelectorAll(".network-table tbody tr")].find((entry) => entry.querySelector("strong")?.textContent === name);
// Joins the network from the communications table ("connected" once its room is) and selects it
// for transmission.
const joinAndSelect = async (name) => {
  (await until(() => networkRow(name) && button("Join", networkRow(name)))).click();
  await until(() => networkRow(name)?.querySelector("td:nth-child(6) .dot.ok"));
  report("connected", true);
  networkRow(name).querySelector(".network-name-button").click();
};
