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
