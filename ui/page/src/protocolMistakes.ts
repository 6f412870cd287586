// Compiled with the page and never run: tsc must reject each call marked below, or the build fails
// on the unused expectation. Beside each mistake, its correct form compiles.
import { invokeNative, subscribe } from "./bridge";

export function protocolMistakes(): void {
  void invokeNative("synchronize");
  // @ts-expect-error a command outside the table
  void invokeNative("synchronise");

  void invokeNative("ptt", { pressed: true });
  // @ts-expect-error a misspelt argument key
  void invokeNative("ptt", { presed: true });
  // @ts-expect-error a missing argument
  void invokeNative("ptt");
  // @ts-expect-error an argument the command does not read
  void invokeNative("ptt", { pressed: true, network: "n" });
  // @ts-expect-error an argument of another type
  void invokeNative("ptt", { pressed: "yes" });

  void invokeNative("login", {});
  // @ts-expect-error arguments to a command that reads none
  void invokeNative("login", { now: true });

  void invokeNative("diagnostics", { detailedStats: true });
  // @ts-expect-error a misspelt optional argument
  void invokeNative("diagnostics", { detailedstats: true });

  const options = { locked: true, opacity: 1, x: 0, y: 0 };
  void invokeNative("overlay", { mode: "HIDDEN", locked: true, options: { ...options, font: "sans" } });
  // @ts-expect-error a misspelt key of a nested record
  void invokeNative("overlay", { mode: "HIDDEN", locked: true, options: { ...options, fnt: "sans" } });

  subscribe("ptt-state", () => {});
  subscribe("radio-progress", () => {});
  // @ts-expect-error an event outside the names
  subscribe("ptt-stat", () => {});

  void invokeNative("plugin:window|close", { label: "overlay" });
  // @ts-expect-error a window outside the labels
  void invokeNative("plugin:window|close", { label: "settings" });
}
