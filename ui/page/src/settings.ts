import { commitPreferences, reportError, type PageContext } from "./context";
import { defaultPreferences, type Dsp, type OverlayOptions, type Preferences } from "./preferences";
import type { PageStore, SettingsTab } from "./store";

export const settingsSavedMs = 2400;

export function overlayOptionsOf(record: Preferences): OverlayOptions {
  return { ...defaultPreferences.overlay_options, ...record.overlay_options };
}

export function isCustomizingOverlay(record: Preferences): boolean {
  return record.overlay_options?.locked === false;
}

function shownOverlay(record: Preferences): string {
  return record.overlay === "HIDDEN" ? "STANDARD" : record.overlay;
}

export function updateDspDraft(ctx: PageContext, fields: Partial<Dsp>): void {
  const dspDraft = { ...ctx.store.get().dspDraft, ...fields };
  ctx.store.update({ dspDraft, dspDirty: true });
  ctx.invoke("preview_dsp", { value: dspDraft }).catch((failure) => reportError(ctx, failure));
}

function sameDsp(a: Dsp, b: Dsp): boolean {
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]) as Set<keyof Dsp>;
  return [...keys].every((key) => a[key] === b[key]);
}

const savedTimers = new WeakMap<PageStore, ReturnType<typeof setTimeout>>();

export function clearSettingsSavedTimer(ctx: PageContext): void {
  clearTimeout(savedTimers.get(ctx.store));
  savedTimers.delete(ctx.store);
}

// Run under runGuarded: a failed save leaves the flag as it was.
export async function saveSettings(ctx: PageContext, copy: Preferences, tab: SettingsTab): Promise<void> {
  if (tab === "audio") {
    const dsp = ctx.store.get().dspDraft;
    await commitPreferences(ctx, { ...copy, dsp });
    // A change made while the save was in flight is not stored yet: it stays pending.
    if (sameDsp(ctx.store.get().dspDraft, dsp)) ctx.store.update({ dspDirty: false });
  } else {
    await commitPreferences(ctx, copy);
  }
  clearSettingsSavedTimer(ctx);
  ctx.store.update({ settingsSaved: true });
  savedTimers.set(
    ctx.store,
    setTimeout(() => ctx.store.update({ settingsSaved: false }), settingsSavedMs),
  );
}

function showOverlay(ctx: PageContext, record: Preferences, locked: boolean): Promise<unknown> {
  return ctx.invoke("overlay", { mode: record.overlay, locked, options: record.overlay_options });
}

// Look changes reach the native side through "overlay" only; the file gets them when
// customising ends.
export function applyOverlayOptions(ctx: PageContext, copy: Preferences, options: OverlayOptions): void {
  const record: Preferences = { ...copy, overlay: shownOverlay(copy), overlay_options: options };
  ctx.store.update({ preferences: record });
  showOverlay(ctx, record, options.locked).catch(() => {});
}

export async function toggleOverlayCustomizing(ctx: PageContext, copy: Preferences): Promise<void> {
  const finishing = isCustomizingOverlay(copy);
  const options = { ...overlayOptionsOf(copy), locked: finishing };
  const record: Preferences = { ...copy, overlay: shownOverlay(copy), overlay_options: options };
  if (finishing) await commitPreferences(ctx, record);
  else ctx.store.update({ preferences: record });
  await showOverlay(ctx, record, options.locked);
}

// Hiding the overlay also ends customising, saved locked.
export async function setOverlayShown(ctx: PageContext, copy: Preferences, shown: boolean): Promise<void> {
  const record: Preferences = {
    ...copy,
    overlay: shown ? "STANDARD" : "HIDDEN",
    overlay_options: { ...copy.overlay_options, locked: true },
  };
  await commitPreferences(ctx, record);
  await showOverlay(ctx, record, true);
}

// Where a level sits on the gauge, in percent: -100 dB and below at 0, 0 dB and above at 100.
export function gaugePosition(db: unknown): number {
  const value = typeof db === "number" && Number.isFinite(db) ? db : -100;
  return Math.min(0, Math.max(-100, value)) + 100;
}

export function isAboveThreshold(dbfs: number, threshold: number): boolean {
  return Number.isFinite(dbfs) && dbfs > -100 && dbfs >= threshold;
}

// Shown at once, stored with the next save of the whole record.
export function localEdit(ctx: PageContext, copy: Preferences, fields: Partial<Preferences>): void {
  ctx.store.update({ preferences: { ...copy, ...fields } });
}
