import { withCapturedBinding, withoutBinding, type CapturedInput } from "./bindings";
import { commitPreferences, reportError, type PageContext } from "./context";
import type { Preferences } from "./preferences";

// The target is set before the native call, so the dialog offers Cancel even when the call fails.
export async function startBindingCapture(ctx: PageContext, action: string, slot: number): Promise<void> {
  ctx.store.update({ bindingCapture: { action, slot } });
  await ctx.invoke("capture_binding", { enabled: true });
}

export function cancelBindingCapture(ctx: PageContext): void {
  ctx.store.update({ bindingCapture: null });
  ctx.invoke("capture_binding", { enabled: false }).catch(() => {});
}

// The native side has already left capture mode when it reports the input.
export function onBindingCaptured(ctx: PageContext, captured: CapturedInput): void {
  const target = ctx.store.get().bindingCapture;
  if (!target || captured === null || typeof captured !== "object") return;
  const latest = ctx.store.latestPreferences();
  const record: Preferences = {
    ...latest,
    bindings: withCapturedBinding(latest.bindings ?? [], captured, target.action, target.slot),
  };
  ctx.store.update({ bindingCapture: null });
  // Through the commit, so that a dirty DSP draft is previewed again after the engine takes the
  // stored one.
  commitPreferences(ctx, record).catch((failure) => reportError(ctx, failure));
}

export async function removeBinding(ctx: PageContext, copy: Preferences, action: string, slot: number): Promise<void> {
  const bindings = withoutBinding(copy.bindings ?? [], action, slot);
  if (bindings) await commitPreferences(ctx, { ...copy, bindings });
}
