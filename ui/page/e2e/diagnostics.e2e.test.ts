import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { callsOf, signedInConfig, usePages } from "./fixtures";
import { artifacts, type FakePage } from "./harness";

const pages = usePages();

const listed = "11111111-2222-4333-8444-555555555555";
const unlisted = "99999999-aaaa-4bbb-8ccc-dddddddddddd";
const room = (network_id: string, fields: Record<string, unknown>) => ({
  network_id,
  packets_received: 12345,
  packets_lost: 3,
  packets_sent: 6789,
  bytes_received: 1536,
  bytes_sent: 2048,
  concealed_samples: 10,
  concealment_events: 2,
  packet_loss_percent: 0.25,
  jitter_ms: 4.56,
  jitter_buffer_ms: 20,
  rtt_ms: null,
  available_incoming_kbps: 1234.5,
  available_outgoing_kbps: null,
  ...fields,
});
const snapshot = {
  microphone: false,
  output: true,
  input_device: "gone-mic",
  output_device: "desk-out",
  level: 512.4,
  quality: 2,
  ptt: false,
  network_stats_timed_out: true,
  network: [
    room(listed, { state: "CONNECTED", quality: 3, stats_available: true }),
    room(unlisted, { state: "DISCONNECTED", quality: 1, stats_available: false, rtt_ms: 45.67 }),
  ],
  audio: { streams: 2, ready_streams: 1, buffered_ms_min: 10, buffered_ms_max: 42.25, underruns: 0, dropped_samples: 1200, deafen: false },
  capture_dropped_frames: 0,
  dsp: { noise_suppression: true, automatic_gain: false, gain: 1.5 },
  overlay_backend: "WebView",
};
const networks = [{ id: listed, name: "Alpha net", joined: true, tx: false }];

function diagnosticsConfig(replies: Record<string, unknown>, held: string[] = []) {
  const base = signedInConfig({ active_network: listed }, { held });
  base.api["GET /api/v1/me/networks?organization_id=alpha"] = networks;
  base.replies = { ...base.replies, audio_devices: [{ id: "desk-out", name: "Desk speakers", input: false }], ...replies };
  return base;
}

async function openDiagnostics(fake: FakePage): Promise<void> {
  await fake.page.locator(".sidebar nav").getByRole("button", { name: "Diagnostics" }).click();
}

const cells = (fake: FakePage, row: number) =>
  fake.page.locator(".diagnostic-table tbody tr").nth(row).locator("td").evaluateAll((tds) => tds.map((td) => td.textContent));

describe("diagnostics view", () => {
  it("shows a snapshot in its table cells, summary, lists and checklist", async () => {
    const fake = await pages.open(diagnosticsConfig({ diagnostics: snapshot }));
    const { page } = fake;
    await openDiagnostics(fake);
    await page.locator(".diagnostic-table").waitFor();
    const grouped = await page.evaluate(() => [(12345).toLocaleString(), (6789).toLocaleString(), (1200).toLocaleString()]);

    expect(await cells(fake, 0)).toEqual([
      "Alpha net",
      "Connected",
      "Optimal connection quality",
      `${grouped[0]} / ${grouped[1]}↓ 1.5 KiB · ↑ 2.0 KiB`,
      "0.25 %3 lost packets",
      "4.6 ms",
      "20.0 ms",
      "—",
      "↓ 1235 kb/s↑ —",
    ]);
    // Without statistics the counts are not known either.
    expect(await cells(fake, 1)).toEqual(["99999999", "Disconnected", "—", "—", "—", "—", "—", "45.7 ms", "↓ 1235 kb/s↑ —"]);
    expect(await page.locator(".diagnostic-summary > div").allInnerTexts()).toEqual([
      "Network quality\nModerate connection quality",
      "Microphone\n○ Needs setup\ngone-mic",
      "Audio output\n✓ Ready\nDesk speakers",
      "Microphone level\n512 / 1000\n1 / 2 active audio streams",
    ]);
    expect(await page.locator(".diagnostic-list dd").allTextContents()).toEqual([
      "10.0–42.3 ms",
      "0",
      grouped[2],
      "0",
      "10",
      "2",
      "Enabled",
      "Disabled",
      "× 1.50",
      "Disabled",
    ]);
    expect(await page.locator(".diagnostic-list dd.notice").allTextContents()).toEqual([grouped[2]]);
    expect(await page.locator(".diagnostic-checklist > div").allTextContents()).toEqual([
      "Overlay · WebView",
      "✓ Connected",
      "✗ Transmit permission · Alpha net",
      "○ Voice connection",
      "This network is receive only. A manager must grant transmit permission.",
      "Audio device unavailable. Check that it is available and disable exclusive mode if necessary.",
      "Not bound",
    ]);
    expect(await page.getByRole("status").filter({ hasText: "Detailed WebRTC statistics timed out" }).count()).toBe(1);
    await page.screenshot({ path: join(artifacts, "diagnostics.png"), fullPage: true });
    await fake.close();
  });

  it("without joined networks shows one spanning row", async () => {
    const config = diagnosticsConfig({ diagnostics: { ...snapshot, network: [] } });
    config.api["GET /api/v1/me/networks?organization_id=alpha"] = [{ ...networks[0], joined: false }];
    const fake = await pages.open(config);
    await openDiagnostics(fake);
    const only = fake.page.locator(".diagnostic-table tbody td");
    await only.waitFor();
    expect([await only.textContent(), await only.getAttribute("colspan")]).toEqual(["You have not joined any voice network.", "9"]);
    await fake.close();
  });

  it("names a joined network whose room is failing, with no figures it does not have", async () => {
    const fake = await pages.open(diagnosticsConfig({ diagnostics: { ...snapshot, network: [], audio: { ...snapshot.audio, streams: 0 } } }));
    await fake.emit("voice-state", { network_id: listed, state: "DISCONNECTED", speakers: [] });
    await openDiagnostics(fake);
    await fake.page.locator(".diagnostic-table").waitFor();
    expect(await cells(fake, 0)).toEqual(["Alpha net", "Disconnected", "—", "—", "—", "—", "—", "—", "↓ —↑ —"]);
    const audio = await fake.page.locator(".diagnostic-list dd").allTextContents();
    expect([audio[0], audio[4], audio[5]]).toEqual(["—", "—", "—"]);
    await fake.close();
  });

  it("gives up on a slow native side after 7 s and asks again 5 s later", async () => {
    const fake = await pages.open(diagnosticsConfig({ diagnostics: snapshot }, ["diagnostics"]), {
      prepare: (page) => page.clock.install({ time: 0 }),
    });
    const { page } = fake;
    await page.getByRole("navigation").waitFor();
    await page.clock.pauseAt(60_000);
    const atStart = callsOf(await fake.calls(), "diagnostics").length;
    await openDiagnostics(fake);
    const loading = page.getByRole("status").filter({ hasText: "Loading diagnostics…" });
    await loading.waitFor();
    await page.clock.runFor(6_999);
    expect(await loading.count()).toBe(1);

    await page.clock.runFor(1);
    const failed = page.getByRole("alert").filter({ hasText: "Diagnostics are unavailable. Try again or check the client log." });
    await failed.waitFor();
    expect(await failed.getByRole("button", { name: "Refresh" }).count()).toBe(1);
    // A time-out never reaches the error banner.
    expect(await page.locator(".error").count()).toBe(0);
    expect(callsOf(await fake.calls(), "diagnostics").slice(atStart)).toEqual([{ detailedStats: false }]);

    await page.clock.runFor(4_999);
    expect(callsOf(await fake.calls(), "diagnostics").length).toBe(atStart + 1);
    await page.clock.runFor(1);
    await expect.poll(async () => callsOf(await fake.calls(), "diagnostics").length).toBe(atStart + 2);
    await fake.release("diagnostics");
    await page.locator(".diagnostic-table").waitFor();
    await fake.close();
  });
});
