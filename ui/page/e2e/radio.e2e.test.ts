import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { callsOf, usePages } from "./fixtures";
import { artifacts, type FakePage } from "./harness";
import { clickBelowOnAir, ids, openRadio, putOnAir, radioConfig, sha, stationPath } from "./radio";

const pages = usePages();

const positionText = (fake: FakePage) => fake.page.locator(".radio-timeline > span").first().textContent();
const plays = async (fake: FakePage) => callsOf(await fake.calls(), "radio_play").map((args) => args.mediaId);
const stationReads = async (fake: FakePage) => (await fake.calls()).filter((call) => call.name === "api" && `GET ${call.args.path}` === stationPath).length;

describe("radio console", () => {
  it("shows the station, its library and playlists, and turns compact once scrolled", async () => {
    const fake = await pages.open(radioConfig({ automation_enabled: true }));
    const { page } = fake;
    await openRadio(fake);
    const panel = page.locator(".radio-on-air");
    await page.screenshot({ path: join(artifacts, "radio-console.png") });
    expect(await panel.locator("h2").textContent()).toBe("Dawn");
    expect(await panel.locator(".radio-source").textContent()).toBe("Ops room · Ada Lovelace");
    expect(await panel.locator(".on-air-indicator.live").textContent()).toBe("ON AIR");
    expect(await page.locator(".radio-transport button").allTextContents()).toEqual([" Pause", "Take control", " Refresh"]);
    expect(await page.locator(".regisseur-strip").textContent()).toBe("Radio operators :Ada Lovelace · youGrace Hopper");
    expect(await page.getByLabel("Choose an operator").locator("option").allTextContents()).toEqual(["Choose an operator", "Grace Hopper"]);

    const rows = page.locator(".media-table tbody tr");
    expect(await rows.nth(0).locator("td").evaluateAll((cells) => cells.slice(0, 5).map((cell) => cell.textContent))).toEqual([
      "DawnCurrent",
      "Local file",
      "3:00",
      "4.0 MB",
      "0 dB",
    ]);
    expect(await rows.nth(1).locator("td").nth(1).textContent()).toBe("YouTube");
    expect(await rows.nth(1).locator("td").nth(2).textContent()).toBe("75:00");
    expect(await rows.nth(2).locator("td").nth(1).textContent()).toBe("Shared");
    // The media on air cannot be deleted while the station plays it.
    expect(await rows.nth(0).getByRole("button", { name: "Delete" }).isDisabled()).toBe(true);
    expect(await rows.nth(1).getByRole("button", { name: "Delete" }).isEnabled()).toBe(true);

    await clickBelowOnAir(fake, page.locator(".playlist-title"));
    expect(await page.locator(".playlist-item-text strong").allTextContents()).toEqual(["1. Dawn", "2. Noon", "3. Dusk"]);

    // The compact form follows the scroll event, which arrives after the scroll itself.
    await page.locator(".page-content").evaluate((scroller) => scroller.scrollTo(0, 0));
    await page.locator(".radio-on-air.is-compact").waitFor({ state: "detached" });
    await page.locator(".page-content").evaluate((scroller) => scroller.scrollBy(0, 400));
    await page.locator(".radio-on-air.is-compact").waitFor();
    const offset = await page.locator(".page-content").evaluate((scroller) => scroller.style.getPropertyValue("--radio-player-offset"));
    expect(offset).toMatch(/^\d+(\.\d+)?px$/);
    await page.screenshot({ path: join(artifacts, "radio-console-compact.png") });
    await fake.close();
  });

  it("sends one radio_seek per drag, and none when a new revision arrives before the release", async () => {
    const fake = await pages.open(radioConfig());
    const { page } = fake;
    await openRadio(fake);
    const slider = page.locator(".radio-seek");
    const box = (await slider.boundingBox())!;
    const y = box.y + box.height / 2;
    const drag = async (from: number, to: number, beforeRelease: () => Promise<void> = async () => {}) => {
      await page.mouse.move(box.x + box.width * from, y);
      await page.mouse.down();
      await page.mouse.move(box.x + box.width * to, y, { steps: 12 });
      await beforeRelease();
      await page.mouse.up();
    };

    await drag(0.1, 0.5);
    await expect.poll(async () => callsOf(await fake.calls(), "radio_seek").length).toBe(1);
    const [seek] = callsOf(await fake.calls(), "radio_seek");
    expect(Math.abs(Number(seek.positionMs) - 90_000)).toBeLessThan(6_000);
    expect(Number(seek.positionMs) % 100).toBe(0);
    await page.getByRole("button", { name: "Refresh" }).focus();
    await expect.poll(async () => page.locator(".radio-seek").isEnabled()).toBe(true);

    await drag(0.5, 0.8, () => putOnAir(fake, { revision: 6, current_position_ms: 20_000 }));
    await page.getByRole("button", { name: "Refresh" }).click();
    await expect.poll(() => positionText(fake)).toBe("0:20");
    expect(callsOf(await fake.calls(), "radio_seek")).toHaveLength(1);
    await fake.close();
  });

  it("takes progress only for the media on air at the station's revision", async () => {
    const fake = await pages.open(radioConfig());
    await openRadio(fake);
    expect(await positionText(fake)).toBe("0:10");
    await fake.emit("radio-progress", { media_id: ids.dawn, revision: 4, position_ms: 60_000 });
    await fake.emit("radio-progress", { media_id: ids.noon, revision: 5, position_ms: 70_000 });
    expect(await positionText(fake)).toBe("0:10");
    await fake.emit("radio-progress", { media_id: ids.dawn, revision: 5, position_ms: 61_000 });
    expect(await positionText(fake)).toBe("1:01");
    // A re-read state of another revision replaces the progress of the old one.
    await putOnAir(fake, { revision: 6, current_position_ms: 62_000 });
    expect(await positionText(fake)).toBe("1:02");
    await fake.close();
  });

  it("drops the TX meter to silence 350 ms after the last level", async () => {
    const fake = await pages.open(radioConfig(), { prepare: (page) => page.clock.install({ time: 0 }) });
    const { page } = fake;
    await page.clock.runFor(1_000);
    await openRadio(fake);
    await page.clock.pauseAt(60_000);
    const reading = page.locator(".radio-tx-head output");
    expect(await reading.textContent()).toBe("Average −∞ dBFS · Peak −∞ dBFS");

    await fake.emit("radio-tx-level", { media_id: ids.dawn, rms_dbfs: -18.26, peak_dbfs: -3 });
    expect(await reading.textContent()).toBe("Average -18.3 dBFS · Peak -3.0 dBFS");
    expect(await page.getByRole("meter", { name: "TX level" }).getAttribute("aria-valuenow")).toBe("-18.3");
    await page.clock.runFor(200);
    // A level restarts the hold; the media it names plays no part.
    await fake.emit("radio-tx-level", { media_id: "other", rms_dbfs: -90, peak_dbfs: 4 });
    expect(await reading.textContent()).toBe("Average −∞ dBFS · Peak 0.0 dBFS");
    await page.clock.runFor(349);
    expect(await reading.textContent()).toBe("Average −∞ dBFS · Peak 0.0 dBFS");
    await page.clock.runFor(1);
    expect(await reading.textContent()).toBe("Average −∞ dBFS · Peak −∞ dBFS");
    await fake.close();
  });

  it.each([
    { case: "without repeat ends after the third item", repeat: false, tick: false, after: [ids.dawn, ids.noon, ids.dusk] },
    { case: "with repeat starts again at the first", repeat: true, tick: false, after: [ids.dawn, ids.noon, ids.dusk, ids.dawn] },
    { case: "ticked during the run still ends after the last item", repeat: false, tick: true, after: [ids.dawn, ids.noon, ids.dusk] },
  ])("a three-item playlist $case", async ({ repeat, tick, after }) => {
    const playlist = { id: ids.evening, name: "Evening", items: [ids.dawn, ids.noon, ids.dusk], repeat };
    const fake = await pages.open(radioConfig({}, { library: { media: radioConfig().library!.media, playlists: [playlist] } }));
    const { page } = fake;
    await openRadio(fake);
    await clickBelowOnAir(fake, page.getByRole("button", { name: "Play playlist" }));
    await expect.poll(() => plays(fake)).toEqual([ids.dawn]);
    if (tick) {
      await page.getByLabel("Repeat playlist").check();
      await expect.poll(async () => callsOf(await fake.calls(), "radio_save_playlist").at(-1)?.repeat).toBe(true);
      await expect.poll(() => page.getByLabel("Repeat playlist").isEnabled()).toBe(true);
    }

    const order = [ids.dawn, ids.noon, ids.dusk];
    const hashes = [sha.dawn, sha.noon, sha.dusk];
    for (let step = 0; step < 3; step += 1) {
      const revision = 10 + step;
      const reads = await stationReads(fake);
      await putOnAir(fake, { revision, current_media_hash: hashes[step], current_position_ms: (step + 1) * 60_000 });
      // An end counts against the station the page holds, which it takes as it draws it.
      await expect.poll(() => positionText(fake)).toBe(`${step + 1}:00`);
      await fake.emit("radio-media-ended", { media_id: order[step], sha256: hashes[step], revision });
      if (step < 2 || repeat) await expect.poll(() => stationReads(fake)).toBeGreaterThan(reads);
    }
    expect(await plays(fake)).toEqual(after);
    // The run is over or moved on: an end of the last media no longer advances anything.
    await fake.emit("radio-media-ended", { media_id: ids.dusk, sha256: sha.dusk, revision: 12 });
    expect(await plays(fake)).toEqual(after);
    await fake.close();
  });

  it("advances nothing once the playlist was reordered under the run", async () => {
    const fake = await pages.open(radioConfig());
    const { page } = fake;
    await openRadio(fake);
    await clickBelowOnAir(fake, page.getByRole("button", { name: "Play playlist" }));
    await expect.poll(() => plays(fake)).toEqual([ids.dawn]);
    await clickBelowOnAir(fake, page.locator(".playlist-title"));
    await clickBelowOnAir(fake, page.locator(".playlist-item").first().getByRole("button", { name: "Move down" }));
    await expect.poll(async () => callsOf(await fake.calls(), "radio_save_playlist").at(-1)?.items).toEqual([ids.noon, ids.dawn, ids.dusk]);
    await expect.poll(() => page.locator(".playlist-item-text strong").first().textContent()).toBe("1. Noon");

    await putOnAir(fake, { revision: 6 });
    await fake.emit("radio-media-ended", { media_id: ids.dawn, sha256: sha.dawn, revision: 6 });
    expect(await plays(fake)).toEqual([ids.dawn]);
    await fake.close();
  });

  it("ignores an end of another revision or someone else's broadcast", async () => {
    const fake = await pages.open(radioConfig());
    const { page } = fake;
    await openRadio(fake);
    await clickBelowOnAir(fake, page.getByRole("button", { name: "Play playlist" }));
    await expect.poll(() => plays(fake)).toEqual([ids.dawn]);
    await fake.emit("radio-media-ended", { media_id: ids.dawn, sha256: sha.dawn, revision: 4 });
    await putOnAir(fake, { revision: 6, source_is_me: false });
    await fake.emit("radio-media-ended", { media_id: ids.dawn, sha256: sha.dawn, revision: 6 });
    expect(await plays(fake)).toEqual([ids.dawn]);
    // The run stayed: the real end still advances.
    await putOnAir(fake, { revision: 7 });
    await fake.emit("radio-media-ended", { media_id: ids.dawn, sha256: sha.dawn, revision: 7 });
    expect(await plays(fake)).toEqual([ids.dawn, ids.noon]);
    await fake.close();
  });

  it("sends a media's gain calls one after another and starts it only after the last", async () => {
    const fake = await pages.open(radioConfig());
    const { page } = fake;
    await openRadio(fake);
    await fake.hold("radio_set_media_gain");
    const dawnGain = page.getByLabel("Audio gain · Dawn");
    for (const value of ["3", "5", "-2"]) await dawnGain.fill(value);
    await page.getByLabel("Audio gain · Noon").fill("4");
    await clickBelowOnAir(fake, page.locator(".media-table tbody tr").first().getByRole("button", { name: "Play now" }));

    const gains = async () => callsOf(await fake.calls(), "radio_set_media_gain").map((args) => `${args.id === ids.dawn ? "dawn" : "noon"} ${args.gainDb}`);
    await expect.poll(gains).toEqual(["dawn 3", "noon 4"]);
    expect(await plays(fake)).toEqual([]);
    expect(await page.locator(".media-table tbody tr").first().locator(".media-gain-control span").textContent()).toBe("-2 dB");

    await fake.release("radio_set_media_gain");
    await expect.poll(() => plays(fake)).toEqual([ids.dawn]);
    const order = (await fake.calls()).filter((call) => call.name === "radio_set_media_gain" || call.name === "radio_play").map((call) => (call.name === "radio_play" ? "play" : `${call.args.gainDb}`));
    expect(order).toEqual(["3", "4", "5", "-2", "play"]);
    await expect.poll(() => page.locator(".media-table tbody tr").first().locator(".media-gain-control span").textContent()).toBe("-2 dB");
    await fake.close();
  });

  it.each([
    { limit: 0, enabled: false, top: -60, shown: "−∞ dB" },
    { limit: 2, enabled: true, top: 20 * Math.log10(2), shown: "+6.0 dB" },
  ])("a station limit of $limit", async ({ limit, enabled, top, shown }) => {
    const fake = await pages.open(radioConfig({ max_volume: limit }));
    const { page } = fake;
    await openRadio(fake);
    const slider = page.getByLabel(/Broadcast volume ·/);
    expect(await slider.isEnabled()).toBe(enabled);
    expect(Number(await slider.getAttribute("max"))).toBeCloseTo(top, 3);
    if (enabled) {
      await slider.fill(String(top));
      await page.locator(".radio-volume label").filter({ hasText: shown }).waitFor();
      expect(Number(callsOf(await fake.calls(), "radio_broadcast_volume").at(-1)?.volume)).toBeCloseTo(10 ** (6 / 20), 4);
      await slider.fill("-60");
      await page.locator(".radio-volume label").filter({ hasText: "−∞ dB" }).waitFor();
      expect(callsOf(await fake.calls(), "radio_broadcast_volume").at(-1)).toEqual({ volume: 0 });
    } else {
      expect(await page.locator(".radio-volume label").textContent()).toContain(shown);
    }
    await fake.close();
  });

  it("shows only the empty panel without a station", async () => {
    const fake = await pages.open(radioConfig({}, { api: { [stationPath]: { error: "radio_not_found" } } }));
    const { page } = fake;
    await page.locator(".sidebar nav").getByRole("button", { name: "Radio" }).click();
    await page.locator(".radio-empty").getByText("No radio station is configured for this organization.").waitFor();
    expect(await page.locator(".radio-on-air").count()).toBe(0);
    await fake.close();
  });
});
