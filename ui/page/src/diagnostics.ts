import type { PageContext } from "./context";
import { perContext } from "./latestOnly";
import type { ServiceObject } from "./service";

export const diagnosticsTimeoutMs = 7000;

function timeout(ms: number): { expired: Promise<never>; cancel: () => void } {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const expired = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error("diagnostics_timeout")), ms);
  });
  return { expired, cancel: () => clearTimeout(timer) };
}

async function requestSnapshot(ctx: PageContext): Promise<void> {
  const limit = timeout(diagnosticsTimeoutMs);
  try {
    const snapshot = await Promise.race([ctx.invoke<ServiceObject>("diagnostics", { detailedStats: false }), limit.expired]);
    if (snapshot === null || typeof snapshot !== "object") throw new Error("invalid_response");
    ctx.store.update({ diagnostics: snapshot, diagnosticsFailed: false });
  } catch {
    // Failures never reach the banner; the old snapshot stays.
    ctx.store.update({ diagnosticsFailed: true });
  } finally {
    limit.cancel();
  }
}

const inFlight = perContext<PageContext, { request: Promise<void> | null }>(() => ({ request: null }));

// One request at a time: a refresh asked for while one runs joins it.
export function refreshDiagnostics(ctx: PageContext): Promise<void> {
  const slot = inFlight(ctx);
  if (slot.request) return slot.request;
  const request = requestSnapshot(ctx).finally(() => {
    slot.request = null;
  });
  slot.request = request;
  return request;
}
