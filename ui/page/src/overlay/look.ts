import type { CSSProperties } from "react";
import type { OverlayOptions } from "../preferences";

const fallbackBackground = "#10181e";
const hexColour = /^#[0-9a-fA-F]{6}$/;

function alphaOf(opacity: unknown): string {
  const value = typeof opacity === "number" && Number.isFinite(opacity) ? opacity : 1;
  const clamped = Math.min(1, Math.max(0.2, value));
  return Math.round(255 * clamped).toString(16).padStart(2, "0");
}

export function backgroundWithAlpha(options: OverlayOptions): string {
  const colour = typeof options.background === "string" && hexColour.test(options.background) ? options.background : fallbackBackground;
  return `${colour}${alphaOf(options.opacity)}`;
}

const fontFamilies: Record<string, string> = { sans: "sans-serif", serif: "serif", monospace: "monospace" };

export function overlayStyle(options: OverlayOptions): CSSProperties {
  return {
    background: options.show_background ? backgroundWithAlpha(options) : "transparent",
    borderColor: options.show_border ? options.border : "transparent",
    color: options.text,
    fontFamily: fontFamilies[options.font] ?? fontFamilies.sans,
    "--overlay-text": options.text,
    "--overlay-border": options.border,
    "--overlay-text-scale": String(options.text_scale),
  } as CSSProperties;
}

const longestWholeName = 32;
const shortenedLength = 31;

// Counted in characters, not UTF-16 units, so a name is never cut inside a character.
export function shortNetworkName(name: string): string {
  const characters = Array.from(name);
  return characters.length > longestWholeName ? `${characters.slice(0, shortenedLength).join("")}…` : name;
}
