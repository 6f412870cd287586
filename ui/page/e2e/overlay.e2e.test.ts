import { join } from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { defaultPreferences } from "../src/preferences";
import { callsOf, config, usePages } from "./fixtures";
import { artifacts, type FakePage } from "./harness";

const pages = usePages();
const path = "index.html?overlay=1";

const longName = "Forty characters of network name, really";
const exactName = "Exactly thirty-two characters ok";
const preferences = (options: Record<string, unknown> = {}) => ({
  ...defaultPreferences,
  overlay: "STANDARD",
  active_network: "n1",
  overlay_options: { ...defaultPreferences.overlay_options, opacity: 0.1, ...options },
});
const snapshot = (options: Record<string, unknown> = {}) => ({
  preferences: preferences(options),
  networks: [
    { id: "n1", name: longName, joined: true, participant_count: 3 },
    { id: "n2", name: exactName, joined: true },
    { id: "n3", name: "Not joined", joined: false },
    { id: "n4", name: "Quiet", joined: true },
  ],
  organization: "Squadron alpha",
  local_user: "Ada",
  quality: 2,
  transmitting: "n2",
  speakers: { n1: ["Bob", "Cy"], n2: ["Dee"] },
  // Who is in each room: fewer than the networks' members.
  members: { n1: 2, n2: 1 },
});

function overlayConfig(options: Record<string, unknown> = {}) {
  const base = config();
  base.replies = { ...base.replies, overlay_snapshot: snapshot(options), "plugin:window|scale_factor": 2 };
  return base;
}

// The clock ticks until the page has its first snapshot, then moves only when the test says.
async function openPaused(options: Record<string, unknown> = {}): Promise<FakePage> {
  const fake = await pages.open(overlayConfig(options), { path, prepare: (page) => page.clock.install({ time: 0 }) });
  await fake.page.locator(".overlay-network").first().waitFor();
  await fake.page.clock.pauseAt(10_000);
  return fake;
}

const rows = (page: Page) =>
  page.locator(".overlay-network").evaluateAll((elements) =>
    elements.map((row) => ({
      classes: row.className,
      title: row.getAttribute("title"),
      name: row.querySelector(".overlay-network-name")?.textContent,
      speakers: row.querySelector("small")?.textContent ?? null,
      mark: row.children[2]?.textContent,
      members: row.querySelector(".overlay-member-count")?.textContent,
    })),
  );
const background = (page: Page) => page.locator("main.overlay").evaluate((root) => getComputedStyle(root).backgroundColor);

describe("overlay page", () => {
  it("renders the snapshot with its own start and no main-page calls", async () => {
    const fake = await pages.open(overlayConfig(), { path });
    const { page } = fake;
    await page.locator(".overlay-network").first().waitFor();
    expect(await rows(page)).toEqual([
      { classes: "overlay-network selected rx", title: longName, name: `${longName.slice(0, 31)}…`, speakers: "Bob, Cy", mark: "RX", members: "2" },
      { classes: "overlay-network tx", title: exactName, name: exactName, speakers: "Ada", mark: "TX", members: "1" },
      { classes: "overlay-network", title: "Quiet", name: "Quiet", speakers: null, mark: "", members: "0" },
    ]);
    expect(await page.locator("main").getAttribute("class")).toBe("overlay standard");
    expect(await background(page)).toBe("rgba(16, 24, 30, 0.2)");
    expect(await page.locator(".overlay-heading strong").textContent()).toBe("NUBREL · Squadron alpha");
    const bars = page.locator(".overlay-heading .quality-bars");
    expect([await bars.getAttribute("class"), await bars.getAttribute("title"), await bars.locator(".lit").count()]).toEqual([
      "quality-bars quality-2",
      "Moderate connection quality",
      2,
    ]);
    expect(await page.evaluate(() => document.body.className)).toBe("overlay-body");
    await expect.poll(async () => callsOf(await fake.calls(), "overlay_content_height")[0]).toEqual({ height: 260 });

    const names = await fake.names();
    expect(names.filter((name) => name.startsWith("listen "))).toEqual(["listen ptt-state", "listen active-network", "listen preferences-updated"]);
    for (const mainOnly of ["check_update", "preferences", "audio_devices", "connection_quality", "api /api/v1/me"]) {
      expect(names).not.toContain(mainOnly);
    }
    expect(await page.locator(".error, .window-titlebar").count()).toBe(0);
    await page.locator("main.overlay").screenshot({ path: join(artifacts, "overlay.png") });
    await fake.close();
  });

  it("lets an event win over a snapshot requested before it, and skips ticks while one is out", async () => {
    const fake = await openPaused();
    const { page } = fake;
    // The held answer shows by its organisation, the stale parts by what must not change.
    await fake.reply("overlay_snapshot", { ...snapshot(), organization: "Squadron bravo" });
    await fake.hold("overlay_snapshot");
    const before = callsOf(await fake.calls(), "overlay_snapshot").length;
    await page.clock.runFor(500);
    await expect.poll(async () => callsOf(await fake.calls(), "overlay_snapshot").length).toBe(before + 1);

    await fake.emit("preferences-updated", preferences({ opacity: 1 }));
    await fake.emit("ptt-state", "n1");
    await page.clock.runFor(500);
    expect(callsOf(await fake.calls(), "overlay_snapshot").length).toBe(before + 1);
    await fake.release("overlay_snapshot");

    await page.getByText("NUBREL · Squadron bravo").waitFor();
    expect(await background(page)).toBe("rgb(16, 24, 30)");
    expect((await rows(page)).map((row) => row.classes)).toEqual(["overlay-network selected tx", "overlay-network rx", "overlay-network"]);
    await fake.close();
  });

  it("while unlocked reports one position for a burst of moves, the size in logical pixels and starts drags", async () => {
    const fake = await openPaused({ locked: false });
    const { page } = fake;
    expect(await page.locator("main").getAttribute("class")).toBe("overlay standard customizing");
    expect(await page.locator(".overlay-resize-handle").evaluateAll((handles) => handles.map((handle) => handle.className))).toEqual([
      "overlay-resize-handle northwest",
      "overlay-resize-handle northeast",
      "overlay-resize-handle southwest",
      "overlay-resize-handle southeast",
    ]);
    await expect.poll(async () => (await fake.names()).filter((name) => name === "listen window-moved").length).toBe(1);

    for (let step = 0; step < 10; step++) {
      await fake.emit("window-moved", { x: 100 + step, y: -20 });
      await page.clock.runFor(50);
    }
    await page.clock.runFor(129);
    expect(callsOf(await fake.calls(), "overlay_position")).toEqual([]);
    await page.clock.runFor(1);
    await expect.poll(async () => callsOf(await fake.calls(), "overlay_position")).toEqual([{ x: 109, y: -20 }]);

    await fake.emit("window-resized", { width: 800, height: 500 });
    await expect.poll(async () => callsOf(await fake.calls(), "overlay_dimensions")).toEqual([{ width: 400, height: 250 }]);

    await page.locator(".overlay-resize-handle.southeast").dispatchEvent("pointerdown", { button: 0 });
    await page.locator(".overlay-heading").dispatchEvent("pointerdown", { button: 0 });
    const drags = (await fake.calls()).filter((call) => call.name.startsWith("plugin:window|start_"));
    expect(drags.map((call) => [call.name, call.args.value])).toEqual([
      ["plugin:window|start_resize_dragging", "SouthEast"],
      ["plugin:window|start_dragging", undefined],
    ]);
    expect(callsOf(await fake.calls(), "overlay_content_height")).toEqual([]);
    await fake.close();
  });
});
