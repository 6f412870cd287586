import type { PageContext } from "./context";
import type { ServiceObject } from "./service";
import type { PageStore } from "./store";

export const diagnosticsTimeoutMs = 7000;
export const diagnosticsPeriodMs = 5000;

interface Request {
  done: Promise<void>;
  // Whether a failure marks the snapshot as stale: only refreshes of the view say so.
  marksFailure: boolean;
}

const inFlight = new WeakMap<PageStore, Request>();

function request(ctx: PageContext, marksFailure: boolean): Promise<void> {
  const running = inFlight.get(ctx.store);
  if (running) {
    running.marksFailure ||= marksFailure;
    return running.done;
  }
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error("diagnostics_timeout")), diagnosticsTimeoutMs);
  });
  const entry: Request = { done: Promise.resolve(), marksFailure };
  entry.done = Promise.race([ctx.invoke<ServiceObject>("diagnostics", { detailedStats: false }), timeout])
    .then(
      (snapshot) => ctx.store.update({ diagnostics: snapshot, diagnosticsFailed: false }),
      () => {
        if (entry.marksFailure) ctx.store.update({ diagnosticsFailed: true });
      },
    )
    .finally(() => {
      clearTimeout(timer);
      inFlight.delete(ctx.store);
    });
  inFlight.set(ctx.store, entry);
  return entry.done;
}

// One request at a time: a refresh asked for while one runs joins it. An answer after the
// time-out is dropped; failures only mark the snapshot as stale, they never reach the banner.
export function refreshDiagnostics(ctx: PageContext): Promise<void> {
  return request(ctx, true);
}

// A snapshot for the push-to-talk button and the device meter, taken outside the diagnostics
// view; its failure leaves the view's own state alone.
export function takeSnapshot(ctx: PageContext): Promise<void> {
  return request(ctx, false);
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
