import type { PageContext } from "./context";
import { takeSnapshot } from "./diagnostics";
import type { Network } from "./networks";
import type { ServiceObject } from "./service";

// The snapshot's quality once there is one, else the polled one.
export function displayedQuality(diagnostics: ServiceObject | null, polled: number): unknown {
  return diagnostics !== null ? diagnostics.quality : polled;
}

export function meterLevel(diagnostics: ServiceObject | null): number {
  const level = diagnostics?.level;
  return typeof level === "number" && Number.isFinite(level) ? level : 0;
}

export function pushToTalkDisabled(active: Network | undefined, microphoneMuted: boolean, diagnostics: ServiceObject | null): boolean {
  return active === undefined || active.tx !== true || microphoneMuted || diagnostics?.microphone !== true;
}

export async function toggleMicrophone(ctx: PageContext): Promise<void> {
  const { microphoneMuted, deafened } = ctx.store.get();
  await ctx.invoke("mute", { microphone: !microphoneMuted, deafen: deafened });
  // Muting ends any transmission before the native side says so.
  ctx.store.update({ microphoneMuted: !microphoneMuted, transmitting: null });
  void takeSnapshot(ctx);
}

export async function toggleDeafen(ctx: PageContext): Promise<void> {
  const { microphoneMuted, deafened } = ctx.store.get();
  await ctx.invoke("mute", { microphone: microphoneMuted, deafen: !deafened });
  ctx.store.update({ deafened: !deafened });
  void takeSnapshot(ctx);
}
