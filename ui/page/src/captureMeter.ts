import type { Release } from "./bridge";
import type { PageContext } from "./context";
import { repeatAfterSettled, whileVisible } from "./lifecycle";
import { stateRecovered } from "./stateBanners";
import { inactiveCaptureLevel, type CaptureLevel } from "./store";

function captureLevelOf(answer: unknown): CaptureLevel {
  const reading = answer as Partial<CaptureLevel> | null;
  if (reading?.active !== true || typeof reading.dbfs !== "number") return inactiveCaptureLevel;
  return { dbfs: reading.dbfs, active: true };
}

// The next read of the meter follows this long after each answer: ten looks a second move a bar
// smoothly, where one a drawn frame kept both processes awake for little more.
const captureMeterPeriodMs = 100;

// The microphone's level and whether it runs, for every meter and the push-to-talk button: asked
// while the window shows, never while it is hidden. A microphone that comes back clears the banner
// about it.
export function followCaptureMeter(ctx: PageContext): Release {
  const { meter } = ctx.store;
  const read = async () => {
    const level = await ctx.invoke("capture_meter").then(captureLevelOf, () => inactiveCaptureLevel);
    const wasActive = meter.get().active;
    meter.update(level);
    if (level.active && !wasActive) stateRecovered(ctx, "microphone");
  };
  return whileVisible(() => repeatAfterSettled(read, captureMeterPeriodMs));
}
