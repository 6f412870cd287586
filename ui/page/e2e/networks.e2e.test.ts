import { join } from "node:path";
import { describe, expect, it } from "vitest";
import type { EventName } from "../src/bridge";
import { ids, signedIn } from "./communications";
import type { FakeConfig } from "./fakeNative";
import { saved, usePages } from "./fixtures";
import { artifacts, type FakePage } from "./harness";
import { layoutFaults } from "./layout";

const pages = usePages();

async function openMain(config: FakeConfig): Promise<FakePage> {
  const fake = await pages.open(config);
  await fake.page.locator(".network-table, .network-empty").first().waitFor();
  return fake;
}

// The calls from the first one named `from` on, as names, without the quality timer's.
async function namesFrom(fake: FakePage, from: string | number): Promise<string[]> {
  const names = await fake.names();
  const start = typeof from === "number" ? from : names.indexOf(from);
  return names.slice(start).filter((name) => name !== "connection_quality");
}

const reload = [
  "api /api/v1/me/organizations",
  "api /api/v1/me/networks?organization_id=alpha",
  "api /api/v1/me/operations?organization_id=alpha",
  "api /api/v1/me/radio?organization_id=alpha",
];

describe("network table", () => {
  it("shows for each kind of row the actions it allows", async () => {
    const fake = await openMain(signedIn());
    const { page } = fake;
    const row = async (name: string) => {
      const line = page.locator(".network-table tbody tr", { hasText: name });
      return {
        actions: await line.locator("td:nth-child(7) button").evaluateAll((buttons) => buttons.map((button) => button.getAttribute("aria-label") ?? button.textContent)),
        lock: await line.locator('td:nth-child(7) [aria-label="Not assigned"]').count(),
        status: (await line.locator("td:nth-child(6)").textContent())?.trim(),
        permissions: await line.locator("td:nth-child(3)").textContent(),
        selectable: await line.locator(".network-name-button").isEnabled(),
        locked: await line.evaluate((element) => element.classList.contains("locked-network")),
      };
    };
    expect(await row("Command")).toEqual({ actions: ["Settings · Command"], lock: 0, status: "Connected", permissions: "RX / TX", selectable: true, locked: false });
    expect(await row("Logistics")).toEqual({ actions: ["Logistics · 4 connected people", "Join"], lock: 0, status: "Available", permissions: "—", selectable: false, locked: false });
    expect(await row("Archive")).toEqual({ actions: [], lock: 1, status: "Not assigned", permissions: "—", selectable: false, locked: true });
    expect(await row("Ops room")).toEqual({
      actions: ["Ops room · 2 connected people", "Settings · Ops room", "Leave network · Ops room"],
      lock: 0,
      status: "Connected",
      permissions: "RX / TX",
      selectable: true,
      locked: false,
    });
    expect(await page.locator(".network-table tbody tr", { hasText: "Command" }).locator(".dot").getAttribute("class")).toBe("dot");
    await fake.emit("voice-state", { network_id: ids.ops, state: "RECONNECTING", speakers: [] });
    expect(await row("Ops room")).toMatchObject({ status: "Reconnecting" });
    await fake.emit("voice-state", { network_id: ids.command, state: "CONNECTED", speakers: [] });
    expect(await page.locator(".network-table tbody tr", { hasText: "Command" }).locator(".dot").getAttribute("class")).toBe("dot ok");

    await page.getByRole("button", { name: "Collaborative" }).click();
    expect(await page.locator(".network-table tbody tr strong").allTextContents()).toEqual(["Briefing"]);
    await fake.close();
  });

  it.each([
    { case: "the active network saves instead of synchronising", active: ids.ops, expected: ["api /api/v1/commands", "save_preferences", ...reload] },
    { case: "another network synchronises", active: ids.command, expected: ["api /api/v1/commands", "synchronize", ...reload] },
  ])("leaving $case", async ({ active, expected }) => {
    const fake = await openMain(signedIn({ active_network: active }));
    await fake.page.getByRole("button", { name: "Leave network · Ops room" }).click();
    await expect.poll(async () => (await namesFrom(fake, "api /api/v1/commands")).length).toBe(expected.length);
    expect(await namesFrom(fake, "api /api/v1/commands")).toEqual(expected);
    const calls = await fake.calls();
    expect(calls.find((call) => call.name === "api" && call.args.method === "POST")?.args.body).toEqual({
      organization_id: "alpha",
      command: { type: "network_leave", network_id: ids.ops },
    });
    if (active === ids.ops) expect(saved(calls).at(-1)).toMatchObject({ active_network: null });
    await fake.close();
  });

  it("lists a network's connected people, and nothing for a locked one", async () => {
    const fake = await openMain(signedIn());
    const { page } = fake;
    await page.getByRole("button", { name: "Ops room · 2 connected people" }).click();
    const dialog = page.getByRole("dialog", { name: "Ops room" });
    expect(await dialog.locator(".network-members-list li").allTextContents()).toEqual([" Ada Lovelace", " Grace Hopper"]);
    await dialog.getByRole("button", { name: "Close" }).first().click();
    expect(await dialog.count()).toBe(0);
    await page.getByRole("button", { name: "Logistics · 4 connected people" }).click();
    expect(await page.getByRole("dialog", { name: "Logistics" }).locator(".muted").allTextContents()).toEqual(["4 connected people", "No connected people"]);
    await fake.close();
  });
});

describe("operations", () => {
  it("a join that is not approved keeps the current operation and shows the request as pending", async () => {
    const config = signedIn({ operation: "op-red" }, { api: { "POST /api/v1/commands": { participant_state: "REQUESTED" } } });
    const fake = await openMain(config);
    const { page } = fake;
    await page.getByRole("button", { name: "Operation", exact: true }).click();
    const blue = page.locator(".operation-card", { hasText: "Blue Sky" });
    expect(await blue.locator("small").textContent()).toBe("Active · Managed · Request to join");
    const operations = config.api["GET /api/v1/me/operations?organization_id=alpha"] as Record<string, unknown>[];
    await fake.replyApi(
      "GET /api/v1/me/operations?organization_id=alpha",
      operations.map((operation) => (operation.id === "op-blue" ? { ...operation, participant_state: "REQUESTED" } : operation)),
    );
    const before = (await fake.names()).length;
    await blue.locator(".operation-card-select").click();
    await expect.poll(async () => await blue.locator("small").textContent()).toBe("Active · Managed · Request pending");
    expect(await namesFrom(fake, before)).toEqual(["api /api/v1/commands", "synchronize", ...reload]);
    expect((await fake.calls())[before].args.body).toEqual({ organization_id: "alpha", command: { type: "operation_join", operation_id: "op-blue" } });
    expect(await blue.locator(".operation-card-select").isDisabled()).toBe(true);
    expect(await page.locator(".operation-selector h2").textContent()).toBe("Red Dawn");
    expect((await fake.stored()).operation).toBe("op-red");
    // An approved operation that is not live can be left but not chosen.
    const grey = page.locator(".operation-card", { hasText: "Grey Owl" });
    expect([await grey.locator(".operation-card-select").isDisabled(), await grey.locator(".operation-leave").isEnabled()]).toEqual([true, true]);
    await fake.close();
  });
});

describe("joined networks", () => {
  it("sends every participant volume at once and in slider order, also after a failure", async () => {
    const fake = await openMain(
      signedIn({}, { delays: { set_participant_volume: 150 }, sequences: { set_participant_volume: [{ error: "invalid_preferences" }] } }),
    );
    const { page } = fake;
    await page.getByRole("button", { name: "Joined networks" }).click();
    await page.getByRole("button", { name: "Expand network · Command" }).click();
    expect(await page.locator(".joined-network-member-name").allTextContents()).toEqual([" Ada Lovelace · you", " Grace Hopper", " Linus"]);
    expect(await page.getByRole("slider").count()).toBe(2);
    const grace = page.getByRole("slider", { name: "User volume · Grace Hopper" });
    await grace.focus();
    for (let step = 0; step < 4; step += 1) await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowLeft");
    const sent = async () =>
      (await fake.calls()).filter((call) => call.name === "set_participant_volume").map((call) => call.args.gain);
    const readout = page.locator(".participant-volume .numeric").first();
    // Answers to the earlier values come back meanwhile; the slider stays where it was moved.
    await expect.poll(async () => (await sent()).length, { timeout: 10000 }).toBeGreaterThanOrEqual(3);
    expect(await readout.textContent()).toBe("115%");
    await expect.poll(sent, { timeout: 10000 }).toEqual([1.05, 1.1, 1.15, 1.2, 1.15]);
    // The native side keeps their order and lets the steps share a write; none waits here.
    expect(await fake.mostActive("set_participant_volume")).toBeGreaterThan(1);
    await expect.poll(async () => ((await fake.stored()).participant_volumes as Record<string, number>)[ids.grace]).toBe(1.15);
    expect(await page.getByRole("alert").locator("span").textContent()).toBe("The request failed. Retry or contact a manager.");
    expect(await readout.textContent()).toBe("115%");
    await fake.close();
  });

  it("folds every entry again when the view is shown anew", async () => {
    const fake = await openMain(signedIn());
    const { page } = fake;
    await page.getByRole("button", { name: "Joined networks" }).click();
    await page.getByRole("button", { name: "Expand network · Command" }).click();
    await page.getByRole("button", { name: "Collapse network · Command" }).waitFor();
    await page.getByRole("button", { name: "Communications" }).click();
    await page.getByRole("button", { name: "Joined networks" }).click();
    expect(await page.locator(".joined-network-members").count()).toBe(0);
    expect(await page.locator(".joined-network-group h2").allTextContents()).toEqual(["General", "Collaborative", "Red Dawn"]);
    await fake.close();
  });
});

describe("network settings dialog", () => {
  const shared = { gain: 1, pan: 0, muted: false, priority: 7, policy: "DUCK", duck_db: -20 };

  it("shows one role's settings for both networks sharing its key and writes back what it does not edit", async () => {
    const fake = await openMain(signedIn({ network_settings: { ops: shared } }));
    const { page } = fake;
    await page.getByRole("button", { name: "Settings · Ops room" }).click();
    const dialog = page.getByRole("dialog", { name: "Ops room" });
    await dialog.getByRole("slider").first().focus();
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowRight");
    await dialog.getByLabel("Mute this network").check();
    await expect.poll(async () => ((await fake.stored()).network_settings as Record<string, unknown>).ops).toEqual({ ...shared, gain: 1.2, muted: true });
    await dialog.getByRole("button", { name: "Back" }).click();

    await page.getByRole("button", { name: "Collaborative" }).click();
    await page.getByRole("button", { name: "Settings · Briefing" }).click();
    const briefing = page.getByRole("dialog", { name: "Briefing" });
    expect(await briefing.locator("label").first().textContent()).toBe("Volume · 1.20×");
    expect(await briefing.getByLabel("Mute this network").isChecked()).toBe(true);
    await briefing.getByRole("slider").nth(1).focus();
    await page.keyboard.press("ArrowLeft");
    await expect.poll(async () => ((await fake.stored()).network_settings as Record<string, unknown>).ops).toEqual({ ...shared, gain: 1.2, pan: -0.1, muted: true });

    // The network's own push-to-talk binds the role's key, from a capture shown above the dialog.
    await briefing.locator(".binding-slot").first().getByRole("button").click();
    await page.getByRole("dialog", { name: "Press a button…" }).waitFor();
    const device = "raw:/dev/input/by-id/usb-Logitech_G915-event-kbd";
    await fake.emit("binding-captured", { device, device_name: null, code: 113, key_name: "F2", modifiers: [], modifier_names: [], shortcut: "F2" });
    await expect.poll(async () => ((await fake.stored()).bindings as { action: string }[]).map((binding) => binding.action)).toEqual(["ops"]);
    expect(await briefing.locator(".binding-slot").first().textContent()).toContain(`${device} · F2`);
    expect(await layoutFaults(briefing.locator(".binding-control button"))).toEqual([]);
    await fake.close();
  });

  it("has at most one save in flight while a slider moves and stores the last value", async () => {
    const fake = await openMain(signedIn({ active_network: ids.ops, network_settings: { ops: shared } }, { delays: { save_preferences: 400 } }));
    const { page } = fake;
    await page.getByRole("button", { name: "Network settings" }).click();
    const dialog = page.getByRole("dialog", { name: "Ops room" });
    const volume = dialog.locator("label").first();
    const gains = async () =>
      saved(await fake.calls()).map((record) => (record.network_settings as Record<string, { gain: number }>).ops.gain);
    await dialog.getByRole("slider").first().focus();
    for (let step = 0; step < 6; step += 1) await page.keyboard.press("ArrowRight");
    expect(await volume.textContent()).toBe("Volume · 1.60×");
    // Once the newest record goes out, the answer to the first one has come back: it must not
    // pull the slider back under the next key press.
    await expect.poll(async () => (await gains()).includes(1.6), { timeout: 10000 }).toBe(true);
    expect(await volume.textContent()).toBe("Volume · 1.60×");
    await page.keyboard.press("ArrowRight");
    expect(await volume.textContent()).toBe("Volume · 1.70×");
    await expect.poll(async () => ((await fake.stored()).network_settings as Record<string, { gain: number }>).ops.gain, { timeout: 10000 }).toBe(1.7);
    const sent = (await gains()).filter((gain) => gain > 1);
    expect(sent.length).toBeLessThan(7);
    expect([...sent].sort((a, b) => a - b)).toEqual(sent);
    expect(await fake.mostActive("save_preferences")).toBe(1);
    await expect.poll(() => volume.textContent()).toBe("Volume · 1.70×");
    await fake.close();
  });
});

describe("transmission bar", () => {
  const ptt = (fake: FakePage) => fake.page.locator(".ptt-compact");

  it.each([
    { case: "a tx network, a running microphone", preferences: { active_network: ids.ops }, replies: {}, enabled: true, label: "Push to talk" },
    { case: "a microphone not running", preferences: { active_network: ids.ops }, replies: { capture_meter: { dbfs: -100, active: false } }, enabled: false, label: "Push to talk" },
    { case: "a receive-only network", preferences: { active_network: ids.briefing }, replies: {}, enabled: false, label: "Receive only" },
    { case: "no active network", preferences: {}, replies: {}, enabled: false, label: "Receive only" },
    { case: "toggle mode", preferences: { active_network: ids.ops, mode: "TOGGLE" }, replies: {}, enabled: true, label: "Start / stop transmission" },
  ])("push-to-talk with $case", async ({ preferences, replies, enabled, label }) => {
    const fake = await openMain(signedIn(preferences, { replies }));
    const { page } = fake;
    // The button is judged once the microphone's state has been read.
    const reads = await fake.meterReads();
    await expect.poll(() => fake.meterReads()).toBeGreaterThan(reads);
    await expect.poll(() => ptt(fake).isEnabled()).toBe(enabled);
    expect(await ptt(fake).locator(".ptt-label").textContent()).toBe(label);
    if (!preferences.active_network) {
      expect(await page.locator(".transmission-network").textContent()).toBe("Active transmission network Select a networkNo active network");
      expect(await page.getByRole("button", { name: "Network settings" }).isDisabled()).toBe(true);
      expect(await page.getByRole("button", { name: "Leave network", exact: true }).isDisabled()).toBe(true);
    }
    await fake.close();
  });

  it("sends a press on pointer down and a release on pointer up, and mute ends the transmission at once", async () => {
    const fake = await openMain(signedIn({ active_network: ids.ops }));
    const { page } = fake;
    await expect.poll(() => ptt(fake).isEnabled()).toBe(true);
    const box = (await ptt(fake).boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await fake.emit("ptt-state", ids.ops);
    await expect.poll(() => ptt(fake).locator(".ptt-label").textContent()).toBe("Transmitting");
    expect(await ptt(fake).getAttribute("class")).toBe("ptt-compact transmitting");
    expect(await page.locator(".speaker-chip.tx").textContent()).toBe(" AdaOps room");
    await page.mouse.up();
    const presses = async () => (await fake.calls()).filter((call) => call.name === "ptt").map((call) => call.args);
    await expect.poll(presses).toEqual([{ pressed: true }, { pressed: false }]);

    await page.getByRole("button", { name: "Mute microphone" }).click();
    await page.getByRole("button", { name: "Unmute microphone" }).waitFor();
    expect(await ptt(fake).locator(".ptt-label").textContent()).toBe("Push to talk");
    expect(await ptt(fake).isDisabled()).toBe(true);
    expect(await page.locator(".speaker-chip.tx").count()).toBe(0);
    expect((await fake.calls()).find((call) => call.name === "mute")?.args).toEqual({ microphone: true, deafen: false });
    await fake.close();
  });

  it("shows a refused press and does not turn to transmitting", async () => {
    const fake = await openMain(signedIn({ active_network: ids.ops }, { replies: { ptt: { error: "tx_denied" } } }));
    const { page } = fake;
    await expect.poll(() => ptt(fake).isEnabled()).toBe(true);
    await ptt(fake).click();
    await page.getByRole("alert").waitFor();
    expect(await page.getByRole("alert").locator("span").textContent()).toBe("You do not have transmit permission on this network.");
    expect(await ptt(fake).locator(".ptt-label").textContent()).toBe("Push to talk");
    await fake.close();
  });

  it.each<{ event: EventName; payload: unknown; text: string }>([
    { event: "voice-error", payload: "tx_denied", text: "You do not have transmit permission on this network." },
    { event: "input-disconnected", payload: null, text: "The PTT device disconnected. Reconnect it to restore the binding." },
  ])("shows the native side's $event in the banner", async ({ event, payload, text }) => {
    const fake = await openMain(signedIn({ active_network: ids.ops }));
    await fake.emit(event, payload);
    await fake.page.getByRole("alert").waitFor();
    expect(await fake.page.getByRole("alert").locator("span").textContent()).toBe(text);
    expect(await ptt(fake).locator(".ptt-label").textContent()).toBe("Push to talk");
    await fake.close();
  });

  // A press held on the button would outlive the window otherwise; a toggle is the member's own.
  it.each([
    { mode: "HOLD", releases: [{ pressed: false }] },
    { mode: "TOGGLE", releases: [] },
  ])("losing the window focus in mode $mode", async ({ mode, releases }) => {
    const fake = await openMain(signedIn({ active_network: ids.ops, mode }));
    await expect.poll(() => ptt(fake).isEnabled()).toBe(true);
    await fake.page.evaluate(() => window.dispatchEvent(new Event("blur")));
    expect((await fake.calls()).filter((call) => call.name === "ptt").map((call) => call.args)).toEqual(releases);
    await fake.close();
  });

  it("names speakers on every joined network and follows the polled quality", async () => {
    const fake = await openMain(signedIn({ active_network: ids.ops }));
    const { page } = fake;
    expect(await page.locator(".speaker-list").textContent()).toBe("The network is quiet");
    await fake.emit("voice-state", { network_id: ids.command, state: "CONNECTED", speakers: ["Grace Hopper", "Linus"] });
    await fake.emit("voice-state", { network_id: "0c0c0c0c-0000-4000-8000-0000000000ff", state: "CONNECTED", speakers: ["Ghost"] });
    expect(await page.locator(".speaker-chip").allTextContents()).toEqual([" Grace HopperCommand", " LinusCommand", " Ghost"]);
    // The connection quality answers 3, whatever a diagnostics snapshot said.
    const bars = page.getByRole("img", { name: "Optimal connection quality" });
    expect(await bars.getAttribute("class")).toBe("speaker-quality quality-bars quality-3");
    expect(await bars.locator(".lit").count()).toBe(3);
    await fake.close();
  });
});

describe("screenshots", () => {
  it.each([1280, 800])("of the views at %i px", async (width) => {
    const fake = await openMain(signedIn({ active_network: ids.ops, operation: "op-red" }));
    const { page } = fake;
    await page.setViewportSize({ width, height: 850 });
    await fake.emit("voice-state", { network_id: ids.command, state: "CONNECTED", speakers: ["Grace Hopper"] });
    await fake.emit("voice-state", { network_id: ids.ops, state: "RECONNECTING", speakers: [] });
    await page.screenshot({ path: join(artifacts, `communications-${width}.png`) });
    await page.getByRole("button", { name: "Joined networks" }).click();
    await page.getByRole("button", { name: "Expand network · Command" }).click();
    await page.screenshot({ path: join(artifacts, `joined-networks-${width}.png`) });
    await page.getByRole("button", { name: "Operation", exact: true }).click();
    await page.screenshot({ path: join(artifacts, `operations-${width}.png`) });
    await page.getByRole("button", { name: "Network settings" }).click();
    await page.screenshot({ path: join(artifacts, `network-settings-${width}.png`) });
    await fake.close();
  });
});
