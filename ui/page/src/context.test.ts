import { describe, expect, it } from "vitest";
import { commitPreferences, runGuarded } from "./context";
import { errorCodeOf } from "./errors";
import { defaultPreferences } from "./preferences";
import { fakeContext } from "./testing/fakeContext";

const draft = { ...defaultPreferences.dsp, gain: 1.5 };

describe("commitPreferences", () => {
  it("sets the copy and saves the whole record, previewing the draft only while dirty", async () => {
    for (const dspDirty of [false, true]) {
      const fake = fakeContext({ save_preferences: null, preview_dsp: null }, { dspDirty, dspDraft: draft });
      const record = { ...defaultPreferences, compact: true };
      await commitPreferences(fake.ctx, record);
      expect(fake.store.get().preferences).toBe(record);
      expect(fake.calls[0]).toEqual({ name: "save_preferences", args: { value: record } });
      expect(fake.calls.slice(1)).toEqual(dspDirty ? [{ name: "preview_dsp", args: { value: draft } }] : []);
    }
  });

  it("keeps the local copy and passes a failed save to the caller without previewing", async () => {
    const fake = fakeContext({ save_preferences: new Error("invalid_preferences") }, { dspDirty: true });
    const record = { ...defaultPreferences, language: "fr" };
    await expect(commitPreferences(fake.ctx, record)).rejects.toThrow("invalid_preferences");
    expect(fake.store.get().preferences).toBe(record);
    expect(fake.names()).toEqual(["save_preferences"]);
  });
});

describe("runGuarded", () => {
  it("clears the old error, reports the new one and always clears busy", async () => {
    const fake = fakeContext({}, { errorCode: "old" });
    let busyDuringStep = false;
    await runGuarded(fake.ctx, async () => {
      busyDuringStep = fake.store.get().busy;
      expect(fake.store.get().errorCode).toBe("");
      throw new Error("Error: auth_timeout");
    });
    expect(busyDuringStep).toBe(true);
    expect(fake.store.get()).toMatchObject({ busy: false, errorCode: "auth_timeout" });
  });
});

describe("errorCodeOf", () => {
  it.each([
    [new Error("tx_denied"), "tx_denied"],
    [new Error("Error: tx_denied"), "tx_denied"],
    ["Error: session_expired", "session_expired"],
    ["radio_error", "radio_error"],
  ])("%s", (failure, code) => expect(errorCodeOf(failure)).toBe(code));
});
