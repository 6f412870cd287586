import { describe, expect, it } from "vitest";
import type { RadioLibrary, Station } from "./records";
import { acceptsProgress, shownPosition, transportOf, volumeForDb, volumeSlider } from "./transport";

const library: RadioLibrary = {
  media: [
    { id: "m1", sha256: "aa" },
    { id: "m2", sha256: "bb" },
  ],
  playlists: [],
};

const station = (fields: Station = {}): Station => ({
  id: "st",
  revision: 7,
  playback_state: "PLAYING",
  source_kind: "REGISSEUR",
  source_is_me: true,
  current_media_hash: "aa",
  current_position_ms: 10_000,
  current_duration_ms: 180_000,
  ...fields,
});

describe("transport controls", () => {
  it.each([
    ["own broadcast", {}, { pauseShown: true, playEnabled: true, seekEnabled: true }],
    ["stopped without media", { playback_state: "STOPPED", current_media_hash: null }, { pauseShown: false, playEnabled: false, seekEnabled: false }],
    ["automation, media unknown", { source_kind: "AUTOMATION", current_media_hash: "zz" }, { pauseShown: false, playEnabled: false, seekEnabled: true }],
    ["another operator playing", { source_is_me: false }, { pauseShown: true, seekEnabled: false }],
    ["paused by another operator", { source_is_me: false, playback_state: "PAUSED" }, { pauseShown: false, playEnabled: true, seekEnabled: true }],
    ["no duration", { current_duration_ms: null }, { seekEnabled: false }],
  ])("%s", (_, fields, expected) => {
    expect(transportOf(station(fields), library, false)).toMatchObject(expected);
  });

  it("disables play and seek while busy, whatever the station", () => {
    expect(transportOf(station(), library, true)).toMatchObject({ playEnabled: false, seekEnabled: false, pauseShown: true });
  });

  it.each([
    [{ automation_enabled: true, automation_suspended: false }, { takeControlShown: true, returnAutoShown: false }],
    [{ automation_enabled: true, automation_suspended: true }, { takeControlShown: false, returnAutoShown: true }],
    [{ automation_enabled: false, automation_suspended: true }, { takeControlShown: false, returnAutoShown: false }],
  ])("automation %j", (fields, expected) => {
    expect(transportOf(station(fields), library, false)).toMatchObject(expected);
  });
});

describe("position and progress", () => {
  it("takes progress only of the station and revision it belongs to, and clamps to the duration", () => {
    const progress = { stationId: "st", revision: 7, positionMs: 60_000 };
    expect(shownPosition(station(), progress, null)).toBe(60_000);
    expect(shownPosition(station({ revision: 8 }), progress, null)).toBe(10_000);
    expect(shownPosition(station(), progress, 200_000)).toBe(180_000);
    expect(shownPosition(station({ current_duration_ms: null }), null, null)).toBe(0);
  });

  it.each([
    ["current media and revision", { media_id: "m1", revision: 7, position_ms: 1000 }, {}, true],
    ["older revision", { media_id: "m1", revision: 6, position_ms: 1000 }, {}, false],
    ["media not on air", { media_id: "m2", revision: 7, position_ms: 1000 }, {}, false],
    ["media not in the library", { media_id: "m9", revision: 7, position_ms: 1000 }, {}, false],
    ["someone else broadcasting", { media_id: "m1", revision: 7, position_ms: 1000 }, { source_is_me: false }, false],
    ["paused", { media_id: "m1", revision: 7, position_ms: 1000 }, { playback_state: "PAUSED" }, false],
  ])("progress: %s", (_, event, fields, accepted) => {
    expect(acceptsProgress(station(fields), library, event)).toBe(accepted);
  });
});

describe("broadcast volume", () => {
  it("works in dB up to the station limit", () => {
    expect(volumeSlider(station({ max_volume: 2 }), 1)).toMatchObject({ min: -60, value: 0, enabled: true });
    expect(volumeSlider(station({ max_volume: 2 }), 1).max).toBeCloseTo(6.0206, 3);
    expect(volumeSlider(station({ max_volume: 0.5 }), 1)).toMatchObject({ effective: 0.5 });
    expect(volumeSlider(station({ max_volume: 0 }), 1)).toMatchObject({ enabled: false, effective: 0 });
    expect(volumeSlider(station({ max_volume: 5 }), 2).max).toBeCloseTo(6.0206, 3);
  });

  it.each([
    [-60, 2, 0],
    [-80, 2, 0],
    [0, 2, 1],
    [6, 2, 10 ** 0.3],
    [20, 2, 2],
    [6, 1, 1],
  ])("%s dB under a limit of %s sends %s", (db, limit, volume) => {
    expect(volumeForDb(db, station({ max_volume: limit }))).toBeCloseTo(volume, 6);
  });
});
