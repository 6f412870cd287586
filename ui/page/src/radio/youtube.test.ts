import { describe, expect, it } from "vitest";
import { entryNumber, looksLikePlaylist, mergeEntry, preloadedItems } from "./youtube";

describe("YouTube analysis entries", () => {
  it("merges reports of one video by id, then by index, and appends the rest in arrival order", () => {
    let entries = mergeEntry([], { id: "b", index: 2, title: "B" });
    entries = mergeEntry(entries, { id: "a", index: 1, title: "A" });
    entries = mergeEntry(entries, { id: "b", index: 5, title: "B moved" });
    entries = mergeEntry(entries, { id: null, index: 1, title: "A again" });
    entries = mergeEntry(entries, { id: "", title: "no index" });
    entries = mergeEntry(entries, { id: "", title: "no index either" });
    expect(entries.map((entry) => entry.title)).toEqual(["B moved", "A again", "no index", "no index either"]);
  });

  it("numbers an entry by its index, else by its place", () => {
    expect([entryNumber({ index: 4 }, 0), entryNumber({ index: 0 }, 2), entryNumber({}, 5)]).toEqual([4, 3, 6]);
  });

  it.each([
    ["https://www.youtube.com/watch?v=x&list=PL1", true],
    ["https://www.youtube.com/playlist?list=PL1", true],
    ["https://www.youtube.com/watch?v=x", false],
    ["youtube.com/watch?list=PL1", false],
    ["", false],
  ])("%s is a playlist address: %s", (address, playlist) => expect(looksLikePlaylist(address)).toBe(playlist));

  it("collects preloaded media in list order, all of an entry's media together", () => {
    const entries = [
      { id: "x", index: 1 },
      { id: "y", index: 2 },
      { id: "z", index: 3 },
    ];
    expect(preloadedItems(entries, { "3:z": ["m3"], "1:x": ["m1a", "m1b"] })).toEqual(["m1a", "m1b", "m3"]);
  });
});
