import { describe, expect, it } from "vitest";
import { formatDuration, formatGain, formatLevel, formatSize, formatVolume } from "./format";

describe("radio formats", () => {
  it.each([
    [null, "—"],
    [-1, "—"],
    [0, "0:00"],
    [59_499, "0:59"],
    [59_500, "1:00"],
    [4_500_000, "75:00"],
  ])("duration %s", (ms, text) => expect(formatDuration(ms)).toBe(text));

  it.each([
    [0, "0 KB"],
    [1_048_575, "1024 KB"],
    [1_048_576, "1.0 MB"],
    [5_400_000, "5.1 MB"],
  ])("size %s", (bytes, text) => expect(formatSize(bytes)).toBe(text));

  it.each([
    [3, "+3 dB"],
    [0, "0 dB"],
    [-0.4, "0 dB"],
    [-5, "-5 dB"],
    [Number.NaN, "0 dB"],
  ])("gain %s", (db, text) => expect(formatGain(db)).toBe(text));

  it.each([
    [0, "−∞ dB"],
    [-1, "−∞ dB"],
    [1, "0.0 dB"],
    [2, "+6.0 dB"],
    [0.5, "-6.0 dB"],
    [1e-9, "-60.0 dB"],
  ])("volume %s", (linear, text) => expect(formatVolume(linear)).toBe(text));

  it.each([
    [-60, "−∞ dBFS"],
    [-59.96, "-60.0 dBFS"],
    [-18.25, "-18.3 dBFS"],
    [0, "0.0 dBFS"],
  ])("level %s", (dbfs, text) => expect(formatLevel(dbfs)).toBe(text));
});
