import { describe, expect, it } from "vitest";
import { qualityLevel } from "./transmission";

describe("quality level", () => {
  it.each([
    [null, 2, 2],
    [null, 7, 3],
    [{ quality: 1 }, 3, 1],
    [{ quality: 0 }, 3, 1],
    [{ microphone: true }, 2, 2],
  ])("snapshot %j with polled %s reads %s", (snapshot, polled, level) => expect(qualityLevel(snapshot, polled)).toBe(level));
});
