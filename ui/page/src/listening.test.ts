import { describe, expect, it } from "vitest";
import { changeParticipantVolume, networkSettingsFor } from "./listening";
import { defaultPreferences } from "./preferences";
import { fakeContext } from "./testing/fakeContext";

const id = "5f0c6a1e-0000-4000-8000-00000000000a";

describe("participant volume", () => {
  it.each([
    [1, {}, 1],
    [0.95, { [id]: 0.95 }, 0.95],
    [1.05, { [id]: 1.05 }, 1.05],
    [2.5, { [id]: 2 }, 2],
    [-1, { [id]: 0 }, 0],
  ])("%s is kept as %j and sent as %s", async (value, volumes, gain) => {
    const fake = fakeContext({ set_participant_volume: null }, { preferences: { ...defaultPreferences, participant_volumes: { [id]: 0.5 } } });
    await changeParticipantVolume(fake.ctx, id, value);
    expect(fake.store.get().preferences.participant_volumes).toEqual(volumes);
    expect(fake.calls).toEqual([{ name: "set_participant_volume", args: { participantId: id, gain } }]);
  });

  it("sends every step of a drag at once, without waiting for the answers to the earlier ones", async () => {
    const answers: Array<() => void> = [];
    const fake = fakeContext({ set_participant_volume: () => new Promise<null>((resolve) => answers.push(() => resolve(null))) });
    const steps = [0.2, 0.3, 0.4].map((value) => changeParticipantVolume(fake.ctx, id, value));
    await Promise.resolve();
    expect(fake.calls.map((call) => call.args.gain)).toEqual([0.2, 0.3, 0.4]);
    answers.forEach((answer) => answer());
    await Promise.all(steps);
    expect(fake.store.get().preferences.participant_volumes).toEqual({ [id]: 0.4 });
  });

  it("shows a failure and keeps the value that was set", async () => {
    const fake = fakeContext({ set_participant_volume: new Error("invalid_preferences") });
    await changeParticipantVolume(fake.ctx, "not-a-uuid", 0.4);
    expect(fake.store.get()).toMatchObject({ errorCode: "invalid_preferences", preferences: { participant_volumes: { "not-a-uuid": 0.4 } } });
  });
});

describe("network settings", () => {
  it("read an entry over the defaults, so written-back fields keep their stored values", () => {
    const preferences = { ...defaultPreferences, network_settings: { ops: { gain: 2, pan: 0, muted: true, priority: 7, policy: "DUCK" as const, duck_db: -20 } } };
    expect(networkSettingsFor(preferences, "ops")).toEqual({ gain: 2, pan: 0, muted: true, priority: 7, policy: "DUCK", duck_db: -20 });
    expect(networkSettingsFor(preferences, "other")).toEqual({ gain: 1, pan: 0, muted: false, priority: 0, policy: "MIX", duck_db: -12 });
  });
});
