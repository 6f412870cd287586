import type { Release } from "./bridge";
import type { PageContext } from "./context";
import { whileVisible } from "./lifecycle";
import { stateRecovered } from "./stateBanners";
import { inactiveCaptureLevel, type CaptureLevel } from "./store";

function captureLevelOf(answer: unknown): CaptureLevel {
  const reading = answer as Partial<CaptureLevel> | null;
  if (reading?.active !== true || typeof reading.dbfs !== "number") return inactiveCaptureLevel;
  return { dbfs: reading.dbfs, active: true };
}

// Runs the task once per frame the page draws, the next only after the last has settled.
function everyFrame(task: () => Promise<void>): Release {
  let stopped = false;
  let frame = 0;
  const schedule = () => {
    if (!stopped) frame = requestAnimationFrame(() => void task().finally(schedule));
  };
  schedule();
  return () => {
    stopped = true;
    cancelAnimationFrame(frame);
  };
}

// The microphone's level and whether it runs, for every meter and the push-to-talk button: asked
// at the page's refresh rate while the window shows, never while it is hidden. A microphone that
// comes back clears the banner about it.
export function followCaptureMeter(ctx: PageContext): Release {
  const { meter } = ctx.store;
  const read = async () => {
    const level = await ctx.invoke("capture_meter").then(captureLevelOf, () => inactiveCaptureLevel);
    const wasActive = meter.get().active;
    meter.update(level);
    if (level.active && !wasActive) stateRecovered(ctx, "microphone");
  };
  return whileVisible(() => everyFrame(read));
}
