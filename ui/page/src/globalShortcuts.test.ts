import { describe, expect, it } from "vitest";
import { bindingNote, loadGlobalShortcuts, type BindingReach } from "./globalShortcuts";
import type { Binding } from "./preferences";
import { french } from "./texts/fr";
import { english } from "./texts/en";
import { translator } from "./texts/lookup";
import { fakeContext } from "./testing/fakeContext";

const ctrlF9: Binding = { device: "raw:kbd", code: 120, modifiers: [17], action: "common" };
const reach = (extra: Partial<BindingReach>): BindingReach => ({
  action: "common",
  device: "raw:kbd",
  code: 120,
  modifiers: [17],
  global: true,
  trigger: null,
  ...extra,
});

describe("a binding's note", () => {
  it.each([
    { case: "acts everywhere with its own keys", reaches: [reach({})], binding: ctrlF9, note: null },
    { case: "acts only with an X11 window's focus", reaches: [reach({ global: false })], binding: ctrlF9, note: "Works only while an X11 window has the focus" },
    { case: "runs on the desktop's own trigger", reaches: [reach({ trigger: "Ctrl+Alt+P" })], binding: ctrlF9, note: "Desktop shortcut · Ctrl+Alt+P" },
    { case: "is another combination than the one reported", reaches: [reach({ global: false, modifiers: [16] })], binding: ctrlF9, note: null },
    { case: "is another action's", reaches: [reach({ global: false, action: "next" })], binding: ctrlF9, note: null },
    { case: "is no binding", reaches: [reach({ global: false })], binding: undefined, note: null },
  ])("is right when it $case", ({ reaches, binding, note }) => {
    expect(bindingNote(reaches, binding, translator(english))).toBe(note);
  });

  it("speaks French too", () => {
    expect(bindingNote([reach({ global: false })], ctrlF9, translator(french))).toBe(
      "Fonctionne seulement quand une fenêtre X11 a le focus",
    );
    expect(bindingNote([reach({ trigger: "Ctrl+Alt+P" })], ctrlF9, translator(french))).toBe("Raccourci du bureau · Ctrl+Alt+P");
  });
});

describe("the global shortcuts at start", () => {
  it.each([
    { case: "a list", reply: [reach({ global: false })], stored: [reach({ global: false })] },
    { case: "no list", reply: null, stored: [] },
    { case: "a failure", reply: new Error("command_unavailable"), stored: [] },
  ])("keeps what came with $case", async ({ reply, stored }) => {
    const fake = fakeContext({ global_shortcuts: reply }, { globalShortcuts: [reach({})] });
    await loadGlobalShortcuts(fake.ctx);
    expect(fake.store.get().globalShortcuts).toEqual(reply instanceof Error ? [reach({})] : stored);
  });
});
