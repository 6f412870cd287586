import { afterEach, describe, expect, it, vi } from "vitest";
import { accountChain, connectionQualityMs, keepActiveNetworkJoined, pollConnectionQuality, refreshOrganization } from "./lifecycle";
import { defaultPreferences } from "./preferences";
import { fakeContext } from "./testing/fakeContext";

describe("account chain at start", () => {
  const device = { id: "Mic", name: "Mic", input: true };
  it.each([
    { case: "listed devices", devices: [device], stored: [device], errorCode: "" },
    { case: "no sound devices", devices: new Error("audio_device_unavailable"), stored: [], errorCode: "audio_device_unavailable" },
  ])("goes on to the account with $case", async ({ devices, stored, errorCode }) => {
    const fake = fakeContext({
      preferences: defaultPreferences,
      audio_devices: devices,
      "GET /me": new Error("session_required"),
      "GET /me/organizations": new Error("session_required"),
    });
    await accountChain(fake.ctx);
    expect(fake.names()).toContain("api /api/v1/me");
    expect(fake.store.get()).toMatchObject({ devices: stored, errorCode });
  });
});

describe("organisation refresh", () => {
  it.each([
    [new Error("client_access_required"), "OFFLINE", "client_access_required"],
    [new Error("subscription_required"), "OFFLINE", "subscription_required"],
    [new Error("api_unavailable"), "DEGRADED", ""],
  ])("a failure %s sets %s", async (failure, controlState, errorCode) => {
    const fake = fakeContext(
      { "GET /me/organizations": failure },
      { preferences: { ...defaultPreferences, organization: "o" }, controlState: "CONNECTED" },
    );
    await refreshOrganization(fake.ctx);
    expect(fake.store.get()).toMatchObject({ controlState, errorCode });
  });

  it("does nothing while no organisation is selected", async () => {
    const fake = fakeContext({});
    await refreshOrganization(fake.ctx);
    expect(fake.calls).toEqual([]);
  });
});

describe("active-network rule", () => {
  const joined = { id: "n1", joined: true };
  it.each([
    { case: "joined", networks: [joined], saves: false },
    { case: "listed but not joined", networks: [{ id: "n1", joined: false }], saves: true },
    { case: "absent from the list", networks: [{ id: "n2", joined: true }], saves: true },
    { case: "list not loaded yet", networks: [], saves: false },
  ])("an active network $case", ({ networks, saves }) => {
    const fake = fakeContext(
      { save_preferences: null },
      { preferences: { ...defaultPreferences, active_network: "n1" }, networks },
    );
    keepActiveNetworkJoined(fake.ctx);
    expect(fake.calls.map((call) => (call.args.value as { active_network: unknown }).active_network)).toEqual(saves ? [null] : []);
  });
});

describe("polls of a window", () => {
  const show = (state: "visible" | "hidden") => {
    Object.defineProperty(document, "visibilityState", { value: state, configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  };
  afterEach(() => {
    show("visible");
    vi.useRealTimers();
  });

  it("run while the window is shown, at once when it shows again, and never while hidden", async () => {
    vi.useFakeTimers();
    const fake = fakeContext({ connection_quality: 2 });
    show("hidden");
    const stop = pollConnectionQuality(fake.ctx);
    await vi.advanceTimersByTimeAsync(3 * connectionQualityMs);
    expect(fake.names()).toEqual([]);

    show("visible");
    expect(fake.names()).toEqual(["connection_quality"]);
    await vi.advanceTimersByTimeAsync(connectionQualityMs);
    expect(fake.names()).toHaveLength(2);
    expect(fake.store.get().connectionQuality).toBe(2);

    show("hidden");
    await vi.advanceTimersByTimeAsync(3 * connectionQualityMs);
    expect(fake.names()).toHaveLength(2);
    stop();
    show("visible");
    expect(fake.names()).toHaveLength(2);
  });
});
