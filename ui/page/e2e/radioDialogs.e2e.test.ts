import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { callsOf, usePages } from "./fixtures";
import { artifacts, type FakePage } from "./harness";
import { clickBelowOnAir, ids, openRadio, radioConfig } from "./radio";

const pages = usePages();

const playlistUrl = "https://www.youtube.com/watch?v=v1&list=PL123";
const entry = (index: number, id: string, title: string, extra: Record<string, unknown> = {}) => ({
  id,
  url: `https://www.youtube.com/watch?v=${id}`,
  title,
  duration_ms: 60_000 * index,
  thumbnail_url: null,
  index,
  ...extra,
});
const metadata = (entries: unknown[]) => ({
  title: "Night shift",
  duration_ms: null,
  thumbnail_url: null,
  extractor: "youtube:tab",
  is_playlist: true,
  entry_count: entries.length,
  entries,
});
const downloaded = (id: string) => [{ id, title: id, source_type: "YOUTUBE", sha256: id.padEnd(64, "0") }];

const dialog = (fake: FakePage) => fake.page.getByRole("dialog", { name: /Night shift|Playlist videos/ });
const rows = (fake: FakePage) => fake.page.locator(".youtube-playlist-entry .youtube-entry-text strong").allTextContents();

async function startAnalysis(fake: FakePage, url = playlistUrl): Promise<string> {
  await fake.page.getByLabel("YouTube").fill(url);
  await clickBelowOnAir(fake, fake.page.getByRole("button", { name: "Analyze" }));
  await expect.poll(async () => callsOf(await fake.calls(), "radio_youtube_metadata").length).toBe(1);
  const [call] = callsOf(await fake.calls(), "radio_youtube_metadata");
  expect(call.url).toBe(url);
  return String(call.analysisId);
}

const progress = (analysis_id: string, fields: Record<string, unknown>) => ({
  analysis_id,
  playlist_title: "",
  entry_count: 3,
  is_playlist: true,
  ...fields,
});

describe("YouTube import", () => {
  it("merges entries that arrive out of order by id and index, then takes the result", async () => {
    const result = metadata([entry(1, "a", "Alpha"), entry(2, "b", "Bravo"), entry(3, "c", "Charlie")]);
    const fake = await pages.open(radioConfig({}, { held: ["radio_youtube_metadata"], replies: { radio_youtube_metadata: result } }));
    const { page } = fake;
    await openRadio(fake);
    const analysis = await startAnalysis(fake);
    expect(analysis).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);

    // The address names a playlist: the dialog opens before the first entry.
    await dialog(fake).getByText("Analyzing…").waitFor();
    expect(await dialog(fake).getByRole("heading").textContent()).toBe("Playlist videos");

    await fake.emit("youtube-analysis-progress", progress("another", { entry: entry(9, "z", "Stale") }));
    await fake.emit("youtube-analysis-progress", progress(analysis, { is_playlist: false, entry: entry(8, "y", "Single") }));
    await fake.emit("youtube-analysis-progress", progress(analysis, { playlist_title: "Night shift", entry: entry(3, "c", "Charlie (draft)") }));
    await fake.emit("youtube-analysis-progress", progress(analysis, { entry: entry(1, "a", "Alpha") }));
    await fake.emit("youtube-analysis-progress", progress(analysis, { entry: entry(3, "c", "Charlie") }));
    await fake.emit("youtube-analysis-progress", progress(analysis, { entry: entry(1, "", "Alpha (by index)", { id: null }) }));
    expect(await rows(fake)).toEqual(["Charlie", "Alpha (by index)"]);
    expect(await dialog(fake).getByRole("heading").textContent()).toBe("Night shift");
    expect(await dialog(fake).getByRole("img", { name: "Analyzing…" }).count()).toBe(2);
    expect(await dialog(fake).getByRole("button", { name: "Download all" }).count()).toBe(0);

    await fake.release("radio_youtube_metadata");
    await dialog(fake).getByText("0 / 3 · Preloaded").waitFor();
    expect(await rows(fake)).toEqual(["Alpha", "Bravo", "Charlie"]);
    expect(await page.locator(".youtube-playlist-entry > .numeric").allTextContents()).toEqual(["1", "2", "3"]);
    // Events of the ended analysis change nothing.
    await fake.emit("youtube-analysis-progress", progress(analysis, { entry: entry(4, "d", "Late") }));
    expect(await rows(fake)).toEqual(["Alpha", "Bravo", "Charlie"]);
    await page.screenshot({ path: join(artifacts, "radio-youtube-playlist.png") });
    await fake.close();
  });

  it("shows how far the first import's download of yt-dlp has come, in the panel and the playlist dialog", async () => {
    const single = { ...metadata([]), is_playlist: false, entry_count: null };
    const fake = await pages.open(radioConfig({}, { held: ["radio_youtube_metadata"], replies: { radio_youtube_metadata: single } }));
    const { page } = fake;
    await openRadio(fake);
    await startAnalysis(fake, "https://www.youtube.com/watch?v=v1");
    const status = page.locator(".youtube-import").getByRole("status");
    await fake.emit("yt-dlp-progress", { bytes: 0, total: null, done: false });
    await status.getByText("Fetching the download tool").waitFor();
    expect(await status.locator(".numeric").textContent()).toBe("0 KB");
    await fake.emit("yt-dlp-progress", { bytes: 12_582_912, total: 35_651_584, done: false });
    await status.getByText("12.0 MB / 34.0 MB").waitFor();
    expect(await status.locator("progress").getAttribute("value")).toBe("12582912");
    await page.locator(".youtube-import").screenshot({ path: join(artifacts, "radio-youtube-tool-download.png") });
    await fake.emit("yt-dlp-progress", { bytes: 35_651_584, total: 35_651_584, done: true });
    await expect.poll(() => status.count()).toBe(0);
    await fake.release("radio_youtube_metadata");
    await page.locator(".youtube-preview").waitFor();

    await fake.hold("radio_youtube_metadata");
    await page.getByLabel("YouTube").fill(playlistUrl);
    await clickBelowOnAir(fake, page.getByRole("button", { name: "Analyze" }));
    await dialog(fake).waitFor();
    await fake.emit("yt-dlp-progress", { bytes: 1_048_576, total: 35_651_584, done: false });
    await dialog(fake).getByRole("status").getByText("1.0 MB / 34.0 MB").waitFor();
    await fake.close();
  });

  it("keeps a dismissed dialog closed through later entries and the result, until Preload", async () => {
    const result = metadata([entry(1, "a", "Alpha"), entry(2, "b", "Bravo")]);
    const fake = await pages.open(radioConfig({}, { held: ["radio_youtube_metadata"], replies: { radio_youtube_metadata: result } }));
    const { page } = fake;
    await openRadio(fake);
    const analysis = await startAnalysis(fake);
    await dialog(fake).getByRole("button", { name: "Close" }).click();
    await fake.emit("youtube-analysis-progress", progress(analysis, { entry: entry(1, "a", "Alpha") }));
    expect(await page.getByRole("dialog").count()).toBe(0);
    // Closed during the analysis, the spinner shows beside the button instead.
    expect(await page.locator(".youtube-analysis-button").getByRole("img", { name: "Analyzing…" }).count()).toBe(1);

    await fake.release("radio_youtube_metadata");
    await page.locator(".youtube-preview").getByText("2 items · — · Best audio quality").waitFor();
    expect(await page.getByRole("dialog").count()).toBe(0);
    await clickBelowOnAir(fake, page.locator(".youtube-preview").getByRole("button", { name: "Preload" }));
    await dialog(fake).getByText("0 / 2 · Preloaded").waitFor();
    expect(callsOf(await fake.calls(), "radio_youtube_download")).toEqual([]);
    await fake.close();
  });

  it("Download all saves one playlist of the preloaded media and updates it the second time", async () => {
    const result = metadata([entry(1, "a", "Alpha"), entry(2, "b", "Bravo"), entry(3, "c", "Charlie"), entry(4, "d", "No address", { url: null })]);
    const fake = await pages.open(
      radioConfig(
        {},
        {
          replies: { radio_youtube_metadata: result },
          sequences: { radio_youtube_download: [downloaded("ma"), { error: "youtube_download_failed" }, [...downloaded("mc1"), ...downloaded("mc2")], downloaded("mb")] },
        },
      ),
    );
    const { page } = fake;
    await openRadio(fake);
    await startAnalysis(fake);
    const downloadAll = dialog(fake).getByRole("button", { name: "Download all" });
    await downloadAll.click();
    await expect.poll(async () => callsOf(await fake.calls(), "radio_save_playlist")).toEqual([
      { id: null, name: "Night shift", items: ["ma", "mc1", "mc2"], repeat: false },
    ]);
    await page.getByRole("alert").getByText("Unable to preload this YouTube audio.").waitFor();
    await dialog(fake).getByText("2 / 4 · Preloaded").waitFor();
    const buttons = dialog(fake).locator(".youtube-entry-download");
    expect(await buttons.evaluateAll((all) => all.map((button) => `${button.className.replace("small-button youtube-entry-download", "").trim()}:${(button as HTMLButtonElement).disabled}`))).toEqual([
      "ok:true",
      "danger:false",
      "ok:true",
      ":true",
    ]);
    await page.screenshot({ path: join(artifacts, "radio-youtube-download-all.png") });

    await downloadAll.click();
    await expect.poll(async () => callsOf(await fake.calls(), "radio_save_playlist")).toHaveLength(2);
    expect(callsOf(await fake.calls(), "radio_save_playlist")[1]).toEqual({ id: "playlist-1", name: "Night shift", items: ["ma", "mb", "mc1", "mc2"], repeat: false });
    expect(callsOf(await fake.calls(), "radio_youtube_download").map((args) => args.url)).toEqual([
      "https://www.youtube.com/watch?v=a",
      "https://www.youtube.com/watch?v=b",
      "https://www.youtube.com/watch?v=c",
      "https://www.youtube.com/watch?v=b",
    ]);
    await dialog(fake).getByText("3 / 4 · Preloaded").waitFor();
    expect(await downloadAll.isDisabled()).toBe(true);
    // The library's own playlist list shows the saved one.
    await expect.poll(() => page.locator(".playlist-title strong").allTextContents()).toEqual(["Evening", "Night shift"]);
    await fake.close();
  });

  it("preloads a single video from its preview and clears the address", async () => {
    const single = { title: "One song", duration_ms: 200_000, thumbnail_url: null, extractor: "youtube", is_playlist: false, entry_count: 1, entries: [] };
    const fake = await pages.open(radioConfig({}, { replies: { radio_youtube_metadata: single, radio_youtube_download: downloaded("m1") } }));
    const { page } = fake;
    await openRadio(fake);
    await startAnalysis(fake, `${playlistUrl}&index=2`);
    await page.locator(".youtube-preview").getByText("3:20 · Best audio quality").waitFor();
    // The address looked like a playlist, the analysis said otherwise.
    expect(await page.getByRole("dialog").count()).toBe(0);
    await clickBelowOnAir(fake, page.locator(".youtube-preview").getByRole("button", { name: "Preload" }));
    await page.locator(".youtube-preview").waitFor({ state: "detached" });
    expect(callsOf(await fake.calls(), "radio_youtube_download")).toEqual([{ url: `${playlistUrl}&index=2` }]);
    expect(await page.getByLabel("YouTube").inputValue()).toBe("");
    await fake.close();
  });
});

describe("media transfers", () => {
  const copy = (fake: FakePage) => fake.page.locator(".transfer-progress-copy").textContent();
  const bar = (fake: FakePage) => fake.page.locator(".transfer-splash progress").evaluate((element) => [element.getAttribute("value"), element.getAttribute("max")]);

  it("a sending dialog follows uploads of its own transfer only", async () => {
    const fake = await pages.open(radioConfig({}, { held: ["radio_share_media"] }));
    const { page } = fake;
    await openRadio(fake);
    const dawn = page.locator(".media-table tbody tr").first();
    expect(await dawn.getByRole("button", { name: "Share" }).isDisabled()).toBe(true);
    await page.getByLabel("Choose an operator").selectOption(ids.grace);
    await clickBelowOnAir(fake, dawn.getByRole("button", { name: "Share" }));

    const splash = page.getByRole("dialog", { name: "dawn.mp3" });
    await splash.getByText("Sending audio file").waitFor();
    await splash.getByText("Grace Hopper").waitFor();
    await expect.poll(() => copy(fake)).toBe("Preparing transfer…0 KB / 4.0 MB");
    await expect.poll(() => bar(fake)).toEqual([null, "4194304"]);
    expect(callsOf(await fake.calls(), "radio_share_media")).toEqual([{ mediaId: ids.dawn, recipientUserId: ids.grace }]);

    await fake.emit("radio-transfer-progress", { transfer_id: "t-in", filename: "other.mp3", direction: "download", phase: "transferring", bytes: 5, total: 5 });
    expect(await copy(fake)).toBe("Preparing transfer…0 KB / 4.0 MB");
    await fake.emit("radio-transfer-progress", { transfer_id: "t1", filename: "dawn.mp3", direction: "upload", phase: "transferring", bytes: 1_048_576, total: 4_194_304 });
    await expect.poll(() => copy(fake)).toBe("Transfer in progress…1.0 MB / 4.0 MB");
    await expect.poll(() => bar(fake)).toEqual(["1048576", "4194304"]);
    await fake.emit("radio-transfer-progress", { transfer_id: "t2", filename: "else.mp3", direction: "upload", phase: "transferring", bytes: 9, total: 9 });
    expect(await copy(fake)).toBe("Transfer in progress…1.0 MB / 4.0 MB");
    // Nothing closes it before the end.
    expect(await splash.getByRole("button").count()).toBe(0);
    await page.screenshot({ path: join(artifacts, "radio-transfer.png") });

    await fake.release("radio_share_media");
    await splash.getByText("Transfer complete").waitFor();
    await expect.poll(() => copy(fake)).toBe("Transfer complete4.0 MB / 4.0 MB");
    await splash.getByRole("button", { name: "Close" }).click();
    expect(await page.getByRole("dialog").count()).toBe(0);
    await fake.close();
  });

  it("a receiving dialog follows downloads, keeps its bytes while verifying and ends in error", async () => {
    const offer = { id: "t9", sender_user_id: ids.grace, sender_name: "Grace Hopper", filename: "gift.ogg", size_bytes: 2_097_152, sha256: "d".repeat(64), state: "AVAILABLE", received_bytes: 0, expires_at: null };
    const waiting = { ...offer, id: "t8", filename: "later.ogg", state: "UPLOADING" };
    const fake = await pages.open(
      radioConfig({}, { held: ["radio_receive_transfer"], replies: { radio_incoming_transfers: [offer, waiting], radio_receive_transfer: { error: "radio_transfer_hash_mismatch" } } }),
    );
    const { page } = fake;
    await openRadio(fake);
    const offers = page.locator(".radio-transfers .summary-row");
    expect(await offers.nth(1).getByRole("button", { name: "Receive" }).isDisabled()).toBe(true);
    await clickBelowOnAir(fake, offers.first().getByRole("button", { name: "Receive" }));

    const splash = page.getByRole("dialog", { name: "gift.ogg" });
    await splash.getByText("Receiving audio file").waitFor();
    await fake.emit("radio-transfer-progress", { transfer_id: "t9", filename: "gift.ogg", direction: "upload", phase: "complete", bytes: 7, total: 7 });
    expect(await copy(fake)).toBe("Preparing transfer…0 KB / 2.0 MB");
    await fake.emit("radio-transfer-progress", { transfer_id: "t9", filename: "gift.ogg", direction: "download", phase: "transferring", bytes: 524_288, total: 2_097_152 });
    await expect.poll(() => copy(fake)).toBe("Transfer in progress…512 KB / 2.0 MB");
    await fake.emit("radio-transfer-progress", { transfer_id: "t9", filename: "gift.ogg", direction: "download", phase: "verifying", bytes: 2_097_152, total: 2_097_152 });
    await expect.poll(() => copy(fake)).toBe("Verifying file…2.0 MB / 2.0 MB");
    await expect.poll(() => bar(fake)).toEqual([null, "2097152"]);

    await fake.release("radio_receive_transfer");
    await splash.getByText("Transfer failed").waitFor();
    await page.getByRole("alert").getByText("The request failed. Retry or contact a manager.").waitFor();
    expect(await splash.getByRole("button", { name: "Close" }).getAttribute("class")).toBeNull();
    await fake.close();
  });
});
