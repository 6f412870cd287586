import { afterEach, describe, expect, it, vi } from "vitest";
import { adoptPreferences } from "./context";
import { defaultPreferences, type Preferences } from "./preferences";
import {
  gaugePosition,
  isAboveThreshold,
  saveSettings,
  setOverlayShown,
  settingsSavedMs,
  toggleOverlayCustomizing,
  updateDspDraft,
} from "./settings";
import { fakeContext } from "./testing/fakeContext";

afterEach(() => {
  vi.useRealTimers();
});

const replies = { save_preferences: null, preview_dsp: null, overlay: null };
const saved = (fake: ReturnType<typeof fakeContext>) =>
  fake.calls.filter((call) => call.name === "save_preferences").map((call) => call.args.value as Preferences);

describe("the voice threshold gauge", () => {
  it.each([
    [-50, 50],
    [-120, 0],
    [6, 100],
    [Number.NaN, 0],
    [Number.NEGATIVE_INFINITY, 0],
  ])("places %s dB at %s%%", (db, percent) => {
    expect(gaugePosition(db)).toBe(percent);
  });

  it.each([
    [-40, -50, true],
    [-50, -50, true],
    [-60, -50, false],
    [-100, -100, false],
    [Number.NaN, -100, false],
  ])("a level of %s against %s is above: %s", (dbfs, threshold, above) => {
    expect(isAboveThreshold(dbfs, threshold)).toBe(above);
  });
});

describe("saving settings", () => {
  it("stores the draft on the audio tab and cleans it; the saved flag lasts 2.4 s", async () => {
    vi.useFakeTimers();
    const fake = fakeContext(replies);
    updateDspDraft(fake.ctx, { gain: 2 });
    expect(fake.store.get().dspDirty).toBe(true);
    await saveSettings(fake.ctx, { ...defaultPreferences, language: "fr" }, "audio");
    expect(saved(fake)[0]).toMatchObject({ language: "fr", dsp: { ...defaultPreferences.dsp, gain: 2 } });
    expect(fake.store.get()).toMatchObject({ dspDirty: false, settingsSaved: true });
    vi.advanceTimersByTime(settingsSavedMs);
    expect(fake.store.get().settingsSaved).toBe(false);
  });

  it.each([
    { case: "a newer value stays pending", during: 2.5, dirty: true },
    { case: "a return to the saved value is clean", during: 2, dirty: false },
  ])("a change while the audio save is in flight: $case", async ({ during, dirty }) => {
    let answer = () => {};
    const fake = fakeContext({ ...replies, save_preferences: () => new Promise((resolve) => (answer = () => resolve(null))) });
    updateDspDraft(fake.ctx, { gain: 2 });
    const saving = saveSettings(fake.ctx, { ...defaultPreferences }, "audio");
    updateDspDraft(fake.ctx, { gain: 3 });
    updateDspDraft(fake.ctx, { gain: during });
    answer();
    await saving;
    expect(fake.store.get().dspDirty).toBe(dirty);
    // The native side then announces what it stored.
    adoptPreferences(fake.ctx, saved(fake)[0]);
    expect(fake.store.get().dspDraft.gain).toBe(during);
  });

  it("leaves the draft out on other tabs", async () => {
    const fake = fakeContext(replies);
    updateDspDraft(fake.ctx, { gain: 2 });
    await saveSettings(fake.ctx, { ...defaultPreferences }, "controls");
    expect(saved(fake)[0].dsp).toEqual(defaultPreferences.dsp);
    expect(fake.store.get().dspDirty).toBe(true);
  });
});

describe("overlay customising", () => {
  const customizing = { ...defaultPreferences, overlay: "STANDARD", overlay_options: { ...defaultPreferences.overlay_options, locked: false, width: 500 } };

  it("starts unlocked without saving and finishes locked with a save", async () => {
    const fake = fakeContext(replies, { preferences: defaultPreferences });
    await toggleOverlayCustomizing(fake.ctx, defaultPreferences);
    expect(saved(fake)).toEqual([]);
    expect(fake.store.get().preferences).toMatchObject({ overlay: "STANDARD", overlay_options: { locked: false } });
    expect(fake.calls.at(-1)).toMatchObject({ name: "overlay", args: { mode: "STANDARD", locked: false } });

    await toggleOverlayCustomizing(fake.ctx, fake.store.get().preferences);
    expect(saved(fake)).toEqual([expect.objectContaining({ overlay: "STANDARD", overlay_options: expect.objectContaining({ locked: true }) })]);
    expect(fake.calls.at(-1)).toMatchObject({ name: "overlay", args: { mode: "STANDARD", locked: true } });
  });

  it("ends when the overlay is hidden, saved locked", async () => {
    const fake = fakeContext(replies, { preferences: customizing });
    await setOverlayShown(fake.ctx, customizing, false);
    expect(saved(fake)).toEqual([expect.objectContaining({ overlay: "HIDDEN", overlay_options: { ...customizing.overlay_options, locked: true } })]);
    expect(fake.calls.at(-1)).toEqual({ name: "overlay", args: { mode: "HIDDEN", locked: true, options: { ...customizing.overlay_options, locked: true } } });
  });
});
