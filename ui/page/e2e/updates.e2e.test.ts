import { describe, expect, it } from "vitest";
import { signedInConfig, usePages } from "./fixtures";
import type { FakePage } from "./harness";

const pages = usePages();

const splash = (fake: FakePage) => fake.page.getByRole("dialog", { name: "Check for updates" });
const heading = async (fake: FakePage) => (await splash(fake).getByRole("heading").textContent()) ?? "";
const buttons = async (fake: FakePage) => (await splash(fake).getByRole("button").allTextContents()).map((text) => text.trim());
const bar = (fake: FakePage) => splash(fake).locator("progress");

async function openUpdatesTab(fake: FakePage): Promise<void> {
  await fake.page.locator(".sidebar nav").getByRole("button", { name: "Settings" }).click();
  await fake.page.locator(".settings-tabs").getByRole("button", { name: "Updates" }).click();
}

describe("update splash and settings tab", () => {
  it("shows the check at start until it answers, and cannot be dismissed meanwhile", async () => {
    const fake = await pages.open(signedInConfig({}, { held: ["check_update"] }));
    await splash(fake).getByRole("heading", { name: "Checking for an update…" }).waitFor();
    expect(await buttons(fake)).toEqual([]);
    await fake.release("check_update");
    await splash(fake).waitFor({ state: "detached" });
    await fake.close();
  });

  it("walks a manual check through up to date, an offer, the download with its progress, the install and a failure", async () => {
    const fake = await pages.open(signedInConfig());
    await openUpdatesTab(fake);
    const tab = fake.page.locator(".settings-content");

    await fake.hold("check_update");
    await tab.getByRole("button", { name: "Check for updates" }).click();
    await splash(fake).getByRole("heading", { name: "Checking for an update…" }).waitFor();
    await fake.release("check_update");
    await splash(fake).getByRole("heading", { name: "NUBREL is up to date" }).waitFor();
    expect(await buttons(fake)).toEqual(["Close"]);
    await splash(fake).waitFor({ state: "detached" });

    await fake.reply("check_update", { available: true, version: "0.5.6", body: null });
    await tab.getByRole("button", { name: "Check for updates" }).click();
    await splash(fake).getByRole("heading", { name: "A new version of NUBREL is available" }).waitFor();
    expect(await splash(fake).locator(".muted").textContent()).toBe("0.5.6");
    expect(await buttons(fake)).toEqual(["Install and restart", "Later"]);
    await splash(fake).getByRole("button", { name: "Later" }).click();
    await splash(fake).waitFor({ state: "detached" });

    // Held calls answer with the reply of the moment they were made.
    await fake.reply("install_update", { error: "update_unavailable" });
    await fake.hold("install_update");
    await tab.getByRole("button", { name: "Install and restart · 0.5.6" }).click();
    await splash(fake).getByRole("heading", { name: "Downloading the update…" }).waitFor();
    expect(await buttons(fake)).toEqual([]);
    expect(await bar(fake).getAttribute("value")).toBeNull();
    await fake.emit("update-progress", { phase: "downloading", downloaded: 0, total: null });
    await fake.emit("update-progress", { phase: "downloading", downloaded: 400, total: 1000 });
    await fake.emit("update-progress", { phase: "downloading", downloaded: 300, total: 1000 });
    await expect.poll(async () => [await bar(fake).getAttribute("value"), await bar(fake).getAttribute("max")]).toEqual(["700", "1000"]);
    await fake.emit("update-progress", { phase: "installing", downloaded: 0, total: null });
    await splash(fake).getByRole("heading", { name: "Installing the update…" }).waitFor();
    expect(await bar(fake).count()).toBe(0);
    expect(await buttons(fake)).toEqual([]);

    await fake.release("install_update");
    await splash(fake).getByRole("heading", { name: "The update check failed" }).waitFor();
    expect(await fake.page.getByRole("alert").locator("span").textContent()).toBe("The update service is unavailable.");
    expect(await buttons(fake)).toEqual(["Close"]);
    await splash(fake).getByRole("button", { name: "Close" }).click();
    await splash(fake).waitFor({ state: "detached" });
    expect(await tab.getByRole("button", { name: "Install and restart · 0.5.6" }).isVisible()).toBe(true);
    await fake.close();
  });

  it("shows an update the periodic check found, over whatever view is open", async () => {
    const fake = await pages.open(signedInConfig());
    await openUpdatesTab(fake);
    expect(await fake.page.locator(".settings-content").getByRole("button", { name: /^Install and restart/ }).count()).toBe(0);
    await fake.emit("update-available", "0.5.6");
    expect(await heading(fake)).toBe("A new version of NUBREL is available");
    expect(await splash(fake).locator(".muted").textContent()).toBe("0.5.6");
    await splash(fake).getByRole("button", { name: "Later" }).click();
    await fake.page.locator(".settings-content").getByRole("button", { name: "Install and restart · 0.5.6" }).waitFor();
    await fake.close();
  });
});
