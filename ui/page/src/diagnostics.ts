import type { PageContext } from "./context";
import type { ServiceObject } from "./service";
import type { PageStore } from "./store";

export const diagnosticsTimeoutMs = 7000;
export const diagnosticsPeriodMs = 5000;

const inFlight = new WeakMap<PageStore, Promise<void>>();

// One request at a time: a refresh asked for while one runs joins it. An answer after the
// time-out is dropped; failures only mark the snapshot as stale, they never reach the banner.
export function refreshDiagnostics(ctx: PageContext): Promise<void> {
  const running = inFlight.get(ctx.store);
  if (running) return running;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error("diagnostics_timeout")), diagnosticsTimeoutMs);
  });
  const done = Promise.race([ctx.invoke<ServiceObject>("diagnostics", { detailedStats: false }), timeout])
    .then(
      (snapshot) => ctx.store.update({ diagnostics: snapshot, diagnosticsFailed: false }),
      () => ctx.store.update({ diagnosticsFailed: true }),
    )
    .finally(() => {
      clearTimeout(timer);
      inFlight.delete(ctx.store);
    });
  inFlight.set(ctx.store, done);
  return done;
}

export function formatStatistic(value: unknown, unit: string, digits = 1): string {
  if (typeof value !== "number" || !Number.isFinite(value)) return "—";
  return `${value.toFixed(digits)} ${unit}`;
}

export function qualityTextKey(quality: number): string {
  if (quality <= 1) return "quality_low";
  if (quality <= 2) return "quality_moderate";
  return "quality_optimal";
}
