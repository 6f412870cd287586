import { subscribe, windowMovedEvent, windowResizedEvent, type Release } from "../bridge";
import type { PageContext } from "../context";
import { windowCommand } from "../windowActions";

export const positionReportDelayMs = 180;

interface Position {
  x: number;
  y: number;
}

interface Size {
  width: number;
  height: number;
}

// While unlocked the user moves and sizes the overlay; the native side stores where it ends up.
// A drag sends many moves: only the position after the last one within 180 ms is reported.
export function reportWindowChanges(ctx: PageContext): Release {
  let pending: ReturnType<typeof setTimeout> | undefined;
  const scale = windowCommand<unknown>(ctx, "scale_factor").then(
    (factor) => (typeof factor === "number" && Number.isFinite(factor) && factor > 0 ? factor : 1),
    () => 1,
  );
  const releases = [
    subscribe<Position>(windowMovedEvent, (position) => {
      clearTimeout(pending);
      pending = setTimeout(() => {
        ctx.invoke("overlay_position", { x: Math.round(position.x), y: Math.round(position.y) }).catch(() => {});
      }, positionReportDelayMs);
    }),
    subscribe<Size>(windowResizedEvent, (size) => {
      void scale.then((factor) =>
        ctx.invoke("overlay_dimensions", { width: size.width / factor, height: size.height / factor }).catch(() => {}),
      );
    }),
  ];
  return () => {
    clearTimeout(pending);
    releases.forEach((release) => release());
  };
}

export function startWindowDrag(ctx: PageContext): void {
  windowCommand(ctx, "start_dragging").catch(() => {});
}

export type ResizeDirection = "NorthWest" | "NorthEast" | "SouthWest" | "SouthEast";

export function startWindowResize(ctx: PageContext, direction: ResizeDirection): void {
  windowCommand(ctx, "start_resize_dragging", { value: direction }).catch(() => {});
}
