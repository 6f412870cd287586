import type { PageContext } from "./context";
import { refreshDiagnostics } from "./diagnostics";
import type { Network } from "./networks";
import type { ServiceObject } from "./service";

// The snapshot's quality once there is one, else the polled one, always 1 to 3.
export function qualityLevel(diagnostics: ServiceObject | null, polled: number): number {
  const quality = diagnostics !== null && typeof diagnostics.quality === "number" ? diagnostics.quality : polled;
  return Number.isFinite(quality) ? Math.min(3, Math.max(1, Math.round(quality))) : 1;
}

export function qualityTextKey(level: number): string {
  if (level >= 3) return "quality_optimal";
  if (level === 2) return "quality_moderate";
  return "quality_low";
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
  void refreshDiagnostics(ctx);
}

export async function toggleDeafen(ctx: PageContext): Promise<void> {
  const { microphoneMuted, deafened } = ctx.store.get();
  await ctx.invoke("mute", { microphone: microphoneMuted, deafen: !deafened });
  ctx.store.update({ deafened: !deafened });
  void refreshDiagnostics(ctx);
}
