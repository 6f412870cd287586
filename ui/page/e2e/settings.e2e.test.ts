import { join } from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { defaultPreferences } from "../src/preferences";
import { callsOf, saved, signedInConfig, usePages } from "./fixtures";
import { artifacts, type FakePage } from "./harness";
import { layoutFaults, pageOverflow } from "./layout";

const pages = usePages();

// What the native side reports for Ctrl+A on a USB keyboard, and variations of it.
const report = (extra: Record<string, unknown> = {}) => ({
  device: "raw:/dev/input/by-id/usb-Logitech_G915-event-kbd",
  device_name: "Logitech G915 Keyboard",
  code: 65,
  key_name: "KeyA",
  modifiers: [17],
  modifier_names: ["Ctrl"],
  shortcut: "Ctrl+KeyA",
  ...extra,
});
const keyB = { code: 66, key_name: "KeyB", modifiers: [], modifier_names: [], shortcut: "KeyB" };
const bound = (action: string, extra: Record<string, unknown> = {}) => ({ ...report(extra), action });
const summary = (bindings: unknown) => (bindings as { action: string; shortcut: string }[]).map((binding) => `${binding.action}:${binding.shortcut}`);

async function openSettings(fake: FakePage, tab: string): Promise<void> {
  await fake.page.locator(".sidebar nav").getByRole("button", { name: "Settings" }).click();
  await fake.page.locator(".settings-tabs").getByRole("button", { name: tab }).click();
}

const slot = (page: Page, action: string, index: number) =>
  page.locator(".binding-field").filter({ hasText: action }).locator(".binding-slot").nth(index);

describe("binding editor", () => {
  it.each([
    {
      case: "moves Ctrl+A from common to next in one save",
      stored: [bound("common")],
      field: "Next network",
      index: 0,
      captured: report(),
      after: ["next:Ctrl+KeyA"],
      shown: "Logitech G915 Keyboard · Ctrl + KeyA",
    },
    {
      case: "a slot-0 capture of the slot-1 combination leaves one binding",
      stored: [bound("common"), bound("common", keyB)],
      field: "Common PTT",
      index: 0,
      captured: report(keyB),
      after: ["common:KeyB"],
      shown: "Logitech G915 Keyboard · KeyB",
    },
    {
      case: "equal shortcut texts on two devices are the same key",
      stored: [bound("common")],
      field: "Previous network",
      index: 0,
      captured: report({ device: "raw:/dev/input/by-id/usb-Keychron_K2_Keychron_K2-event-kbd", device_name: "Keychron K2" }),
      after: ["previous:Ctrl+KeyA"],
      shown: "Keychron K2 · Ctrl + KeyA",
    },
  ])("$case", async ({ stored, field, index, captured, after, shown }) => {
    const fake = await pages.open(signedInConfig({ bindings: stored }));
    const { page } = fake;
    await openSettings(fake, "Controls and shortcuts");
    await slot(page, field, index).getByRole("button").first().click();

    const dialog = page.getByRole("dialog", { name: "Press a button…" });
    await dialog.waitFor();
    expect(await slot(page, field, index).getByRole("button").first().textContent()).toBe("Press a button…");
    expect(await dialog.getByRole("button", { name: "Cancel" }).evaluate((button) => button === document.activeElement)).toBe(true);
    expect(callsOf(await fake.calls(), "capture_binding")).toEqual([{ enabled: true }]);
    const savesBefore = saved(await fake.calls()).length;

    await fake.emit("binding-captured", captured);
    await dialog.waitFor({ state: "detached" });
    const saves = saved(await fake.calls()).slice(savesBefore);
    expect(saves.map((record) => summary(record.bindings))).toEqual([after]);
    expect(await slot(page, field, 0).getByRole("button").first().textContent()).toBe(shown);
    // The native side leaves capture by itself after a report.
    expect(callsOf(await fake.calls(), "capture_binding")).toEqual([{ enabled: true }]);
    await fake.close();
  });

  it("keeps the secondary slot closed until a primary exists and ignores reports after Cancel", async () => {
    const fake = await pages.open(signedInConfig({ bindings: [bound("next"), bound("next", keyB)] }));
    const { page } = fake;
    await openSettings(fake, "Controls and shortcuts");
    expect(await slot(page, "Previous network", 1).getByRole("button").first().isDisabled()).toBe(true);

    await slot(page, "Next network", 0).getByRole("button", { name: "Remove this shortcut · Primary" }).click();
    await expect.poll(async () => summary(saved(await fake.calls()).at(-1)?.bindings ?? [])).toEqual(["next:KeyB"]);
    expect(await slot(page, "Next network", 0).getByRole("button").first().textContent()).toBe("Logitech G915 Keyboard · KeyB");
    expect(await slot(page, "Next network", 1).getByRole("button").first().textContent()).toBe("Not bound");

    await slot(page, "Next network", 1).getByRole("button").first().click();
    await page.getByRole("dialog").getByRole("button", { name: "Cancel" }).click();
    expect(callsOf(await fake.calls(), "capture_binding")).toEqual([{ enabled: true }, { enabled: false }]);
    const savesBefore = saved(await fake.calls()).length;
    await fake.emit("binding-captured", report());
    expect(saved(await fake.calls()).length).toBe(savesBefore);
    await fake.close();
  });

  it("onboarding binds the common key through a captured event", async () => {
    const fake = await pages.open(signedInConfig({ setup_completed: false }));
    const { page } = fake;
    await page.getByRole("heading", { name: "Set up your audio" }).waitFor();
    await slot(page, "Common PTT", 0).getByRole("button").first().click();
    const cancel = page.getByRole("button", { name: "Cancel" });
    await cancel.waitFor();
    expect(await page.getByRole("dialog").count()).toBe(0);

    await fake.emit("binding-captured", report());
    await cancel.waitFor({ state: "detached" });
    expect(summary(saved(await fake.calls()).at(-1)?.bindings)).toEqual(["common:Ctrl+KeyA"]);
    expect(await slot(page, "Common PTT", 0).getByRole("button").first().textContent()).toBe("Logitech G915 Keyboard · Ctrl + KeyA");
    expect(await slot(page, "Common PTT", 1).getByRole("button").first().isEnabled()).toBe(true);
    await page.screenshot({ path: join(artifacts, "onboarding-bound.png") });
    await fake.close();
  });
});

// The key reaches the page too, as the native side reports it: it must not act on the page.
describe("a key pressed to be bound", () => {
  const keys = [
    { key: "Enter", code: 13 },
    { key: "Space", code: 32 },
    { key: "Escape", code: 27 },
  ];
  // The native report may come before or after the page sees the key's release.
  const cases = ["settings", "onboarding"].flatMap((where) =>
    keys.flatMap((key) => [true, false].map((releasedFirst) => ({ ...key, where, releasedFirst }))),
  );
  it.each(cases)("$key in $where (released first: $releasedFirst) becomes the binding and activates no button", async ({ key, code, where, releasedFirst }) => {
    const fake = await pages.open(signedInConfig({ setup_completed: where === "settings" }));
    const { page } = fake;
    if (where === "settings") await openSettings(fake, "Controls and shortcuts");
    else await page.getByRole("heading", { name: "Set up your audio" }).waitFor();
    // Started from the keyboard, as a member without a mouse would.
    await slot(page, "Common PTT", 0).getByRole("button").first().focus();
    await page.keyboard.press("Enter");
    await page.getByText("Press a button…").first().waitFor();

    await page.keyboard.down(key);
    if (releasedFirst) await page.keyboard.up(key);
    await fake.emit("binding-captured", report({ code, key_name: key, modifiers: [], modifier_names: [], shortcut: key }));
    if (!releasedFirst) await page.keyboard.up(key);
    await expect.poll(async () => summary(saved(await fake.calls()).at(-1)?.bindings ?? [])).toEqual([`common:${key}`]);
    expect(callsOf(await fake.calls(), "capture_binding")).toEqual([{ enabled: true }]);
    expect(await page.getByText("Press a button…").count()).toBe(0);
    await fake.close();
  });
});

// A binding whose device is not listed now shows its identity.
const longIdentity = report().device;
const longBinding = (action: string, extra: Record<string, unknown> = {}) => bound(action, { device_name: null, ...extra });

describe("binding editor with real device identities", () => {
  it.each([
    { width: 1280, language: "en", tab: "Controls and shortcuts" },
    { width: 940, language: "en", tab: "Controls and shortcuts" },
    { width: 1280, language: "fr", tab: "Commandes et raccourcis" },
    { width: 940, language: "fr", tab: "Commandes et raccourcis" },
  ])("keeps every slot and the mode selector inside the window at $width px in $language", async ({ width, language, tab }) => {
    const bindings = [longBinding("common"), longBinding("common", keyB), longBinding("next"), longBinding("previous", keyB)];
    const fake = await pages.open(signedInConfig({ language, bindings }));
    const { page } = fake;
    await page.setViewportSize({ width, height: 850 });
    await page.locator(".sidebar nav").getByRole("button", { name: language === "fr" ? "Paramètres" : "Settings" }).click();
    await page.locator(".settings-tabs").getByRole("button", { name: tab }).click();
    await page.locator(".binding-slot").first().waitFor();
    await page.screenshot({ path: join(artifacts, `bindings-${language}-${width}.png`), fullPage: true });

    expect(await layoutFaults(page.locator(".settings-content").locator("select, .binding-control button"))).toEqual([]);
    expect(await pageOverflow(page)).toBe(0);
    expect(await layoutFaults(page.locator(".binding-keys"), { wholeText: true })).toEqual([]);
    // Shortened, the whole name stays within reach.
    const first = page.locator(".binding-control button").first();
    expect(await first.getAttribute("title")).toBe(`${longIdentity} · Ctrl + KeyA`);
    await fake.close();
  });
});

describe("settings view", () => {
  it("a dirty DSP draft survives a binding save", async () => {
    const fake = await pages.open(signedInConfig());
    const { page } = fake;
    await openSettings(fake, "Audio and devices");
    await page.getByLabel(/^Microphone gain/).fill("1.5");
    await page.getByText("Microphone gain · 1.50×").waitFor();
    expect(callsOf(await fake.calls(), "preview_dsp").at(-1)).toEqual({ value: { ...defaultPreferences.dsp, gain: 1.5 } });
    await page.screenshot({ path: join(artifacts, "settings-audio.png") });

    await page.locator(".settings-tabs").getByRole("button", { name: "Controls and shortcuts" }).click();
    await slot(page, "Common PTT", 0).getByRole("button").first().click();
    const before = (await fake.calls()).length;
    await fake.emit("binding-captured", report());
    await expect.poll(async () => (await fake.calls()).slice(before).map((call) => call.name)).toEqual(["save_preferences", "preview_dsp"]);
    const [bindingSave, preview] = (await fake.calls()).slice(before);
    expect((bindingSave.args.value as { dsp: unknown }).dsp).toEqual(defaultPreferences.dsp);
    expect(preview.args).toEqual({ value: { ...defaultPreferences.dsp, gain: 1.5 } });

    // The native side announces the stored record, whose dsp is the old one.
    await fake.emit("preferences-updated", bindingSave.args.value);
    await page.locator(".settings-tabs").getByRole("button", { name: "Audio and devices" }).click();
    await page.getByText("Microphone gain · 1.50×").waitFor();
    await page.getByRole("button", { name: "Save" }).click();
    await page.getByRole("status").filter({ hasText: "Settings saved" }).waitFor();
    expect(saved(await fake.calls()).at(-1)).toMatchObject({ dsp: { gain: 1.5 }, bindings: [expect.objectContaining({ shortcut: "Ctrl+KeyA" })] });
    await fake.close();
  });

  it("shows a local edit at once and stores it with the save; overlay and updates have no save row", async () => {
    const fake = await pages.open(signedInConfig());
    const { page } = fake;
    await openSettings(fake, "Interface and accessibility");
    const savesBefore = saved(await fake.calls()).length;
    await page.getByLabel("Language").selectOption("fr");
    await page.locator(".settings-tabs").getByRole("button", { name: "Interface et accessibilité" }).waitFor();
    await page.getByLabel("Contraste élevé").check();
    expect(await page.evaluate(() => document.body.classList.contains("high-contrast"))).toBe(true);
    expect(saved(await fake.calls()).length).toBe(savesBefore);

    await page.getByRole("button", { name: "Enregistrer" }).click();
    await page.getByRole("status").filter({ hasText: "Paramètres enregistrés" }).waitFor();
    expect(saved(await fake.calls()).at(-1)).toMatchObject({ language: "fr", high_contrast: true });
    for (const tab of ["Surcouche", "Mises à jour"]) {
      await page.locator(".settings-tabs").getByRole("button", { name: tab }).click();
      expect(await page.locator(".settings-save-row").count()).toBe(0);
    }
    await fake.close();
  });

  it("clearing Show overlay while customising saves it hidden and locked", async () => {
    const fake = await pages.open(signedInConfig({ overlay: "STANDARD" }));
    const { page } = fake;
    await openSettings(fake, "Overlay");
    const opacity = page.getByLabel(/^Opacity/);
    expect(await opacity.isDisabled()).toBe(true);

    const savesBefore = saved(await fake.calls()).length;
    await page.getByRole("button", { name: "Customize and move overlay" }).click();
    await page.getByRole("button", { name: "Finish customization" }).waitFor();
    expect(callsOf(await fake.calls(), "overlay").at(-1)).toMatchObject({ mode: "STANDARD", locked: false });
    await opacity.fill("0.5");
    await page.getByText("Opacity · 50 %").waitFor();
    expect(callsOf(await fake.calls(), "overlay").at(-1)).toMatchObject({ locked: false, options: { opacity: 0.5, locked: false } });
    expect(saved(await fake.calls()).length).toBe(savesBefore);
    await page.screenshot({ path: join(artifacts, "settings-overlay.png") });

    await page.getByLabel("Show overlay").uncheck();
    await expect.poll(async () => callsOf(await fake.calls(), "overlay").at(-1)?.mode).toBe("HIDDEN");
    expect(callsOf(await fake.calls(), "overlay").at(-1)).toMatchObject({ locked: true, options: { locked: true, opacity: 0.5 } });
    expect(saved(await fake.calls()).slice(savesBefore)).toEqual([
      expect.objectContaining({ overlay: "HIDDEN", overlay_options: expect.objectContaining({ locked: true, opacity: 0.5 }) }),
    ]);
    expect(await page.getByRole("button", { name: "Customize and move overlay" }).isDisabled()).toBe(true);
    await fake.close();
  });
});
