// What the page shows follows what the native side reports now: the microphone's level and state,
// the rooms' states, the polled quality, who is on air, and banners whose cause has gone.
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { ids, signedIn, snapshot } from "./communications";
import { callsOf, usePages } from "./fixtures";
import { artifacts, type FakePage } from "./harness";

const pages = usePages();

const live = (dbfs: number) => ({ dbfs, active: true });
const meterValue = (fake: FakePage, selector: string) =>
  fake.page.locator(selector).evaluate((element) => (element as HTMLMeterElement).value);
const ptt = (fake: FakePage) => fake.page.locator(".ptt-compact");
const banner = (fake: FakePage) => fake.page.locator('.error[role="alert"] span');

async function openMain(preferences: Record<string, unknown>, replies: Record<string, unknown> = {}): Promise<FakePage> {
  const fake = await pages.open(signedIn(preferences, { replies: { capture_meter: live(-30), ...replies } }));
  await fake.page.locator(".network-table").waitFor();
  return fake;
}

// The page is hidden or shown as a minimised window would be; animation frames go on in the
// headless browser, so waiting for some of them shows whether anything was asked meanwhile.
async function setHidden(fake: FakePage, hidden: boolean): Promise<void> {
  await fake.page.evaluate((value) => {
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (value ? "hidden" : "visible") });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
}

const frames = (fake: FakePage, count: number) =>
  fake.page.evaluate(
    (n) =>
      new Promise<void>((resolve) => {
        const step = (left: number) => (left === 0 ? resolve() : requestAnimationFrame(() => step(left - 1)));
        step(n);
      }),
    count,
  );

describe("microphone meters", () => {
  it("follow the capture level live in onboarding, the header and the audio settings, and ask nothing while hidden", async () => {
    const fake = await pages.open(signedIn({ setup_completed: false }, { replies: { capture_meter: live(-60), configure_audio: null } }));
    const { page } = fake;
    await page.getByRole("heading", { name: "Set up your audio" }).waitFor();
    const onboarding = () => meterValue(fake, ".device-block meter");
    await expect.poll(onboarding).toBe(40);
    await fake.reply("capture_meter", live(-10));
    await expect.poll(onboarding).toBe(90);
    await page.screenshot({ path: join(artifacts, "onboarding-meter.png") });

    await page.getByRole("button", { name: "Skip for now" }).click();
    const header = () => meterValue(fake, ".level-mini");
    await expect.poll(header).toBe(90);
    await fake.reply("capture_meter", live(-30));
    await expect.poll(header).toBe(70);

    await page.locator(".sidebar nav").getByRole("button", { name: "Settings" }).click();
    await expect.poll(onboarding).toBe(70);
    expect(await page.locator(".voice-threshold-reading").textContent()).toBe("Microphone level · -30 dB");
    expect(callsOf(await fake.calls(), "diagnostics")).toEqual([]);

    await setHidden(fake, true);
    await frames(fake, 2);
    const whileHidden = await fake.meterReads();
    await frames(fake, 20);
    expect(await fake.meterReads()).toBe(whileHidden);
    await setHidden(fake, false);
    await expect.poll(() => fake.meterReads()).toBeGreaterThan(whileHidden);
    await fake.close();
  });
});

describe("push-to-talk button", () => {
  // A headset plugged in late, a device reopened, a sound server that came up after the page.
  it("follows the microphone coming up and going away after the page started", async () => {
    const fake = await openMain({ active_network: ids.ops }, { capture_meter: { dbfs: -100, active: false } });
    await fake.emit("voice-state", { network_id: ids.ops, state: "CONNECTED", speakers: [] });
    await expect.poll(() => ptt(fake).isDisabled()).toBe(true);
    await fake.reply("capture_meter", live(-40));
    await expect.poll(() => ptt(fake).isEnabled()).toBe(true);
    await fake.reply("capture_meter", { dbfs: -100, active: false });
    await expect.poll(() => ptt(fake).isDisabled()).toBe(true);
    await fake.close();
  });
});

describe("voice status", () => {
  it.each([
    { state: "RECONNECTING", text: "Reconnecting" },
    { state: "DISCONNECTED", text: "Disconnected" },
  ])("a room $state shows in the header, the sidebar, the bar's dot and the push-to-talk button", async ({ state, text }) => {
    const fake = await openMain({ active_network: ids.ops });
    const { page } = fake;
    const shown = async () => ({
      header: (await page.locator(".page-header .badge").textContent())?.trim(),
      sidebar: (await page.locator(".sidebar .connection").textContent())?.trim(),
      dot: await page.locator(".transmission-network .dot").getAttribute("class"),
      ptt: await ptt(fake).isEnabled(),
    });
    await fake.emit("voice-state", { network_id: ids.ops, state: "CONNECTED", speakers: [] });
    await expect.poll(shown).toEqual({ header: "Connected", sidebar: "Connected", dot: "dot ok", ptt: true });
    await fake.emit("voice-state", { network_id: ids.ops, state, speakers: [] });
    await expect.poll(shown).toEqual({ header: text, sidebar: text, dot: "dot", ptt: false });
    if (state === "RECONNECTING") await page.screenshot({ path: join(artifacts, "header-reconnecting.png"), clip: { x: 0, y: 0, width: 1280, height: 260 } });
    await fake.emit("voice-state", { network_id: ids.ops, state: "CONNECTED", speakers: [] });
    await expect.poll(shown).toEqual({ header: "Connected", sidebar: "Connected", dot: "dot ok", ptt: true });
    await fake.close();
  });

  it("takes the header's quality bars from the polled quality, never from a stale snapshot", async () => {
    const fake = await openMain({ active_network: ids.ops }, { diagnostics: { ...snapshot, quality: 1 }, connection_quality: 3 });
    const bars = fake.page.locator(".speaker-quality");
    await expect.poll(() => bars.getAttribute("class")).toBe("speaker-quality quality-bars quality-3");
    await fake.reply("connection_quality", 2);
    await expect.poll(() => bars.getAttribute("class"), { timeout: 6000 }).toBe("speaker-quality quality-bars quality-2");
    await fake.close();
  });
});

describe("on air", () => {
  it("names the member on the network's own row while transmitting, and no network when none is active", async () => {
    const fake = await openMain({ active_network: ids.ops });
    const { page } = fake;
    await fake.emit("ptt-state", ids.ops);
    await expect.poll(() => page.locator(".speaker-list").textContent()).toBe(" AdaOps room");
    await page.locator(".sidebar nav").getByRole("button", { name: "Joined networks" }).click();
    const voices = (name: string) => page.locator(".joined-network-entry", { hasText: name }).locator(".joined-network-voices");
    expect(await voices("Ops room").textContent()).toBe("Ada");
    expect(await voices("Command").textContent()).toBe("The network is quiet");
    await fake.emit("ptt-state", null);
    await expect.poll(() => voices("Ops room").textContent()).toBe("The network is quiet");

    await page.getByRole("button", { name: "Clear transmission target" }).first().click();
    await expect.poll(() => page.locator(".speaker-list").textContent()).toBe("No active network");
    await fake.close();
  });
});

describe("banners about a state", () => {
  it.each([
    {
      case: "a failed voice connection clears once the room connects",
      shot: "voice",
      raise: async (fake: FakePage) => {
        await fake.reply("synchronize", { error: "voice_connection_failed" });
        await fake.page.getByRole("button", { name: "Join", exact: true }).click();
      },
      text: "Voice connection failed. Check your connection or contact a manager.",
      recover: async (fake: FakePage) => {
        await fake.emit("voice-state", { network_id: ids.logistics, state: "DISCONNECTED", speakers: [] });
        await fake.emit("voice-state", { network_id: ids.logistics, state: "CONNECTED", speakers: [] });
      },
    },
    {
      case: "a refused press for want of a microphone clears once it runs again",
      shot: "microphone",
      raise: async (fake: FakePage) => {
        await fake.reply("capture_meter", { dbfs: -100, active: false });
        await fake.emit("voice-error", "microphone_unavailable");
      },
      text: "Your microphone is not working. Check that it is plugged in and chosen in Settings > Audio and devices.",
      recover: (fake: FakePage) => fake.reply("capture_meter", live(-40)),
    },
    {
      case: "a refused press while muted clears once the microphone is unmuted",
      shot: "muted",
      raise: async (fake: FakePage) => {
        await fake.page.getByRole("button", { name: "Mute microphone" }).click();
        await fake.emit("voice-error", "microphone_muted");
      },
      text: "Your microphone is muted. Unmute it to transmit.",
      recover: (fake: FakePage) => fake.page.getByRole("button", { name: "Unmute microphone" }).click(),
    },
  ])("$case", async ({ shot, raise, text, recover }) => {
    const fake = await openMain({ active_network: ids.ops });
    await raise(fake);
    await expect.poll(() => banner(fake).textContent()).toBe(text);
    await fake.page.screenshot({ path: join(artifacts, `banner-${shot}-raised.png`), clip: { x: 0, y: 0, width: 1280, height: 330 } });
    await recover(fake);
    await expect.poll(() => banner(fake).count()).toBe(0);
    await fake.page.screenshot({ path: join(artifacts, `banner-${shot}-cleared.png`), clip: { x: 0, y: 0, width: 1280, height: 330 } });
    await fake.close();
  });

  it("keeps a banner whose state is still wrong", async () => {
    const fake = await openMain({ active_network: ids.ops });
    await fake.emit("voice-state", { network_id: ids.ops, state: "DISCONNECTED", speakers: [] });
    await fake.reply("synchronize", { error: "voice_connection_failed" });
    await fake.page.getByRole("button", { name: "Join", exact: true }).click();
    await expect.poll(() => banner(fake).count()).toBe(1);
    await fake.emit("voice-state", { network_id: ids.logistics, state: "CONNECTED", speakers: [] });
    await fake.emit("voice-error", "tx_denied");
    await expect.poll(() => banner(fake).textContent()).toBe("You do not have transmit permission on this network.");
    await fake.reply("capture_meter", { dbfs: -100, active: false });
    await fake.reply("capture_meter", live(-20));
    await frames(fake, 10);
    expect(await banner(fake).count()).toBe(1);
    await fake.close();
  });
});

describe("refused presses", () => {
  it.each([
    { code: "tx_denied", text: "You do not have transmit permission on this network." },
    { code: "microphone_unavailable", text: "Your microphone is not working. Check that it is plugged in and chosen in Settings > Audio and devices." },
    { code: "microphone_muted", text: "Your microphone is muted. Unmute it to transmit." },
    { code: "room_not_connected", text: "This network's voice connection is not up. Wait for it to connect, then try again." },
  ])("say why for $code", async ({ code, text }) => {
    const fake = await openMain({ active_network: ids.ops });
    await fake.emit("voice-error", code);
    await expect.poll(() => banner(fake).textContent()).toBe(text);
    await fake.close();
  });
});
