import { invokeNative, serviceRequest, type Invoke } from "./bridge";
import { errorCodeOf } from "./errors";
import type { Preferences } from "./preferences";
import type { PageStore } from "./store";

export interface PageContext {
  store: PageStore;
  invoke: Invoke;
  request: <T = unknown>(path: string, method?: string, body?: unknown) => Promise<T>;
}

export function shellContext(store: PageStore): PageContext {
  return { store, invoke: invokeNative, request: serviceRequest };
}

export function reportError(ctx: PageContext, failure: unknown): void {
  ctx.store.update({ errorCode: errorCodeOf(failure) });
}

export async function runGuarded(ctx: PageContext, step: () => Promise<unknown>): Promise<void> {
  ctx.store.update({ errorCode: "", busy: true });
  try {
    await step();
  } catch (failure) {
    reportError(ctx, failure);
  } finally {
    ctx.store.update({ busy: false });
  }
}

// A record from the native side replaces the copy; a dirty draft stays as it is.
export function adoptPreferences(ctx: PageContext, record: Preferences): void {
  ctx.store.update((state) => ({ preferences: record, dspDraft: state.dspDirty ? state.dspDraft : record.dsp }));
}

// For flows that write the copy themselves: no DSP preview.
export async function savePreferences(ctx: PageContext, record: Preferences): Promise<void> {
  ctx.store.update({ preferences: record });
  await ctx.invoke("save_preferences", { value: record });
}

// Saves a record the copy already holds, then previews the draft again while it is dirty.
export async function sendCommittedPreferences(ctx: PageContext, record: Preferences): Promise<void> {
  await ctx.invoke("save_preferences", { value: record });
  const { dspDirty, dspDraft } = ctx.store.get();
  if (dspDirty) await ctx.invoke("preview_dsp", { value: dspDraft });
}

export async function commitPreferences(ctx: PageContext, record: Preferences): Promise<void> {
  ctx.store.update({ preferences: record });
  await sendCommittedPreferences(ctx, record);
}
