import { describe, expect, it } from "vitest";
import { qualityLevel } from "./components/QualityBars";
import { displayedQuality } from "./transmission";

describe("displayed quality", () => {
  it.each([
    [null, 2, 2],
    [null, 7, 3],
    [{ quality: 1 }, 3, 1],
    [{ quality: 0 }, 3, 1],
    [{ microphone: true }, 2, 1],
  ])("snapshot %j with polled %s reads %s", (snapshot, polled, level) => expect(qualityLevel(displayedQuality(snapshot, polled))).toBe(level));
});
