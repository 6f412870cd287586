import { describe, expect, it } from "vitest";
import { bindingLabel, bindingText, sameKey, withCapturedBinding, withoutBinding, type CapturedInput } from "./bindings";
import type { Binding } from "./preferences";
import { english } from "./texts/en";
import { translator } from "./texts/lookup";

const t = translator(english);

function key(name: string, extra: Partial<CapturedInput> = {}): CapturedInput {
  const code = name.charCodeAt(name.length - 1);
  return {
    device: "raw:kbd",
    device_name: "Keyboard",
    code,
    key_name: `Key${name.at(-1)}`,
    modifiers: name.startsWith("Ctrl+") ? [17] : [],
    modifier_names: name.startsWith("Ctrl+") ? ["Ctrl"] : [],
    shortcut: name.replace(/([A-Z])$/, "Key$1"),
    ...extra,
  };
}

const bound = (action: string, name: string, extra: Partial<CapturedInput> = {}): Binding => ({ ...key(name, extra), action });
const summary = (bindings: Binding[]) => bindings.map((binding) => `${binding.action}:${binding.shortcut}`);

describe("a captured binding", () => {
  it.each([
    {
      case: "moves a combination from another action in one list",
      before: [bound("common", "Ctrl+A"), bound("common", "B")],
      captured: "Ctrl+A",
      action: "next",
      slot: 0,
      after: ["common:KeyB", "next:Ctrl+KeyA"],
    },
    {
      case: "for slot 0 that is the slot-1 binding leaves that one binding",
      before: [bound("common", "A"), bound("common", "B")],
      captured: "B",
      action: "common",
      slot: 0,
      after: ["common:KeyB"],
    },
    {
      case: "for slot 1 equal to the only binding stays primary",
      before: [bound("common", "A")],
      captured: "A",
      action: "common",
      slot: 1,
      after: ["common:KeyA"],
    },
    {
      case: "replaces the slot it is captured for",
      before: [bound("common", "A"), bound("next", "N"), bound("common", "B")],
      captured: "C",
      action: "common",
      slot: 1,
      after: ["next:KeyN", "common:KeyA", "common:KeyC"],
    },
    {
      case: "keeps at most two per action, dropping the third stored one",
      before: [bound("common", "A"), bound("common", "B"), bound("common", "C")],
      captured: "D",
      action: "common",
      slot: 0,
      after: ["common:KeyD", "common:KeyB"],
    },
    {
      case: "for slot 1 of an action without bindings moves up to slot 0",
      before: [bound("next", "N")],
      captured: "P",
      action: "previous",
      slot: 1,
      after: ["next:KeyN", "previous:KeyP"],
    },
  ])("$case", ({ before, captured, action, slot, after }) => {
    expect(summary(withCapturedBinding(before, key(captured), action, slot))).toEqual(after);
  });

  it("takes every field of the report, and an absent modifier list as empty", () => {
    const report = { device: "raw:pad", code: 0x201, key_name: "Joystick 1", modifier_names: [], shortcut: null, device_name: null };
    expect(withCapturedBinding([], report as CapturedInput, "common", 0)).toEqual([
      { device: "raw:pad", device_name: null, code: 0x201, key_name: "Joystick 1", modifiers: [], modifier_names: [], shortcut: null, action: "common" },
    ]);
  });
});

describe("the same key", () => {
  it.each([
    ["equal shortcut texts on two devices", key("Ctrl+A"), key("Ctrl+A", { device: "raw:other" }), true],
    ["no shortcut, same device, code and modifiers", key("A", { shortcut: null, modifiers: [17, 16] }), key("A", { shortcut: null, modifiers: [17, 16] }), true],
    ["no shortcut, modifiers in another order", key("A", { shortcut: null, modifiers: [17, 16] }), key("A", { shortcut: null, modifiers: [16, 17] }), false],
    ["no shortcut, another device", key("A", { shortcut: null }), key("A", { shortcut: null, device: "raw:other" }), false],
    ["empty shortcut texts on two devices", key("A", { shortcut: "" }), key("A", { shortcut: "", device: "raw:other" }), false],
  ])("%s: %s", (_, a, b, same) => {
    expect(sameKey(a, b)).toBe(same);
  });
});

describe("binding texts", () => {
  const bindings = [bound("common", "Ctrl+A"), bound("next", "N", { key_name: null, device_name: null, code: 260 })];

  it.each([
    ["common", 0, "Ctrl + KeyA", "Keyboard · Ctrl + KeyA"],
    ["next", 0, "260", "raw:kbd · 260"],
    ["common", 1, "Not bound", "Not bound"],
    ["previous", 0, "Not bound", "Not bound"],
  ])("%s slot %i", (action, slot, text, label) => {
    expect(bindingText(bindings, action, slot, t)).toBe(text);
    expect(bindingLabel(bindings, action, slot, t)).toBe(label);
  });

  it("removing the primary makes the secondary the primary", () => {
    const pair = [bound("common", "A"), bound("next", "N"), bound("common", "B")];
    const rest = withoutBinding(pair, "common", 0)!;
    expect(bindingText(rest, "common", 0, t)).toBe("KeyB");
    expect(withoutBinding(pair, "previous", 0)).toBeNull();
  });
});
