import { useEffect, useRef, type RefObject } from "react";
import type { PageContext } from "../context";

function pixels(text: string): number {
  const value = parseFloat(text);
  return Number.isFinite(value) ? value : 0;
}

// The content's height plus its parent's vertical padding and borders, never below the
// configured height.
export function fittedHeight(contentHeight: number, parent: CSSStyleDeclaration | null, minimum: number): number {
  const frame = parent
    ? pixels(parent.paddingTop) + pixels(parent.paddingBottom) + pixels(parent.borderTopWidth) + pixels(parent.borderBottomWidth)
    : 0;
  return Math.max(Math.ceil(contentHeight + frame), minimum);
}

interface FittingOptions {
  locked: boolean;
  width: number;
  height: number;
  text_scale: number;
}

// While locked the window follows its content's height: at most one report per animation
// frame, and only for a change of a pixel or more.
export function useHeightFitting(ctx: PageContext, content: RefObject<HTMLElement | null>, options: FittingOptions): void {
  const lastSent = useRef(0);
  const { locked, width, height, text_scale } = options;
  useEffect(() => {
    if (!locked) {
      lastSent.current = 0;
      return;
    }
    const element = content.current;
    if (!element) return;
    let frame = 0;
    const measure = () => {
      frame = 0;
      const parent = element.parentElement ? getComputedStyle(element.parentElement) : null;
      const result = fittedHeight(element.getBoundingClientRect().height, parent, height);
      if (Math.abs(result - lastSent.current) < 1) return;
      lastSent.current = result;
      ctx.invoke("overlay_content_height", { height: result }).catch(() => {});
    };
    const schedule = () => {
      if (frame) cancelAnimationFrame(frame);
      frame = requestAnimationFrame(measure);
    };
    const observer = new ResizeObserver(schedule);
    observer.observe(element);
    schedule();
    return () => {
      observer.disconnect();
      if (frame) cancelAnimationFrame(frame);
    };
  }, [ctx, content, locked, width, height, text_scale]);
}
