import { describe, expect, it } from "vitest";
import { advanceOf, runStart, withItemAdded, withItemMoved, withItemRemoved } from "./playlists";
import type { RadioLibrary } from "./records";

const library = (items: string[], repeat = false): RadioLibrary => ({
  media: [{ id: "a" }, { id: "b" }, { id: "c" }],
  playlists: [{ id: "p", name: "Evening", items, repeat }],
});

describe("playlist edits", () => {
  it("adds a media once, swaps neighbours and refuses moves past the ends", () => {
    expect(withItemAdded(["a"], "b")).toEqual(["a", "b"]);
    expect(withItemAdded(["a", "b"], "a")).toEqual(["a", "b"]);
    expect(withItemMoved(["a", "b", "c"], 1, -1)).toEqual(["b", "a", "c"]);
    expect(withItemMoved(["a", "b", "c"], 1, 1)).toEqual(["a", "c", "b"]);
    expect(withItemMoved(["a", "b"], 0, -1)).toBeNull();
    expect(withItemMoved(["a", "b"], 1, 1)).toBeNull();
    expect(withItemRemoved(["a", "b", "a"], 2)).toEqual(["a", "b"]);
  });

  it("refuses to start an empty playlist or a missing media", () => {
    expect(() => runStart({ id: "p", name: "x", items: [], repeat: false }, 0, library([]))).toThrow("radio_playlist_empty");
    expect(() => runStart({ id: "p", name: "x", items: ["gone"], repeat: false }, 0, library(["gone"]))).toThrow("radio_media_not_found");
    expect(runStart({ id: "p", name: "x", items: ["a", "b"], repeat: true }, 1, library(["a", "b"]))).toEqual({ playlistId: "p", index: 1, repeat: true });
  });
});

describe("advance on a media's end", () => {
  const run = (index: number, repeat = false) => ({ playlistId: "p", index, repeat });

  it.each([
    ["next item", run(0), ["a", "b", "c"], "a", { kind: "play", mediaId: "b", run: run(1) }],
    ["last item ends the run", run(2), ["a", "b", "c"], "c", { kind: "end" }],
    ["last item starts again with repeat", run(2, true), ["a", "b", "c"], "c", { kind: "play", mediaId: "a", run: run(0, true) }],
    ["reordered under the run", run(0), ["b", "a", "c"], "a", { kind: "stay" }],
    ["another media ended", run(0), ["a", "b"], "b", { kind: "stay" }],
    ["next media no longer in the library", run(0), ["a", "gone"], "a", { kind: "end" }],
  ])("%s", (_, current, items, ended, expected) => {
    expect(advanceOf(current, library(items), ended)).toEqual(expected);
  });

  it("keeps the repeat flag of the run's start and stays without a run or playlist", () => {
    expect(advanceOf(run(1), library(["a", "b"], true), "b")).toEqual({ kind: "end" });
    expect(advanceOf(null, library(["a"]), "a")).toEqual({ kind: "stay" });
    expect(advanceOf({ ...run(0), playlistId: "deleted" }, library(["a", "b"]), "a")).toEqual({ kind: "stay" });
  });
});
