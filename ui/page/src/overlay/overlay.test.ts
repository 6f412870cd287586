import { describe, expect, it } from "vitest";
import { defaultPreferences } from "../preferences";
import { fittedHeight } from "./heightFitting";
import { backgroundWithAlpha, shortNetworkName } from "./look";

const options = defaultPreferences.overlay_options;

describe("overlay background", () => {
  it.each([
    [options.background, 0.92, "#10181eeb"],
    ["#ABCDEF", 0.1, "#ABCDEF33"],
    ["#abcdef", 0.2, "#abcdef33"],
    ["#abcdef", 1.5, "#abcdefff"],
    ["#abcdef", 0.02, "#abcdef33"],
    ["red", 1, "#10181eff"],
    ["#abc", 1, "#10181eff"],
  ])("%s at opacity %s", (background, opacity, colour) => {
    expect(backgroundWithAlpha({ ...options, background, opacity })).toBe(colour);
  });
});

describe("overlay network names", () => {
  it.each([
    ["a".repeat(32), "a".repeat(32)],
    ["b".repeat(40), `${"b".repeat(31)}…`],
    // Characters, not UTF-16 units: 33 emoji are cut after 31 whole ones.
    ["📻".repeat(33), `${"📻".repeat(31)}…`],
    ["📻".repeat(32), "📻".repeat(32)],
  ])("%s", (name, shown) => {
    expect(shortNetworkName(name)).toBe(shown);
  });
});

describe("overlay height fitting", () => {
  const parent = { paddingTop: "18px", paddingBottom: "18px", borderTopWidth: "1px", borderBottomWidth: "auto" } as CSSStyleDeclaration;
  it.each([
    [300.2, parent, 260, 338],
    [100, parent, 260, 260],
    [100, null, 50, 100],
  ])("content %s px", (content, style, minimum, height) => {
    expect(fittedHeight(content, style, minimum)).toBe(height);
  });
});
