// Every view at the smallest window the client allows and at an ordinary one, in both
// languages, with an organisation whose name is long: its key controls can be seen whole.
import { join } from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { ids, signedIn } from "./communications";
import type { FakeConfig } from "./fakeNative";
import { config, organization, usePages } from "./fixtures";
import { artifacts, type FakePage } from "./harness";
import { layoutFaults, pageOverflow } from "./layout";
import { library, radioConfig, regisseurs, station, stationPath } from "./radio";
import { english as en } from "../src/texts/en";
import { french as fr } from "../src/texts/fr";

const pages = usePages();

const longName = "Escadrille de reconnaissance aérienne du Grand Nord";
const organizations = [organization("alpha", { name: longName, capabilities: ["radio.manage"] }), organization("beta")];

// The communications fixture with the radio console's station and library.
function everything(language: string): FakeConfig {
  const base = signedIn({ active_network: ids.ops, operation: "op-red", language });
  return {
    ...base,
    library,
    replies: { ...base.replies, ...radioConfig().replies, radio_regisseurs: regisseurs },
    api: { ...base.api, [stationPath]: station(), "GET /api/v1/me/organizations": organizations },
  };
}

const sizes = [
  { width: 720, height: 540 },
  { width: 1280, height: 850 },
];
const cases = sizes.flatMap((size) => ["en", "fr"].map((language) => ({ ...size, language })));

// The controls a member needs in each view; "whole" ones must show their text uncut.
const views: { id: keyof typeof en; controls: string[]; whole?: string[] }[] = [
  { id: "communications", controls: [".network-tabs button", ".network-table button"] },
  { id: "joined_networks", controls: [".joined-network-row button"] },
  { id: "operation", controls: [".operation-card button", ".network-table button"] },
  { id: "radio", controls: [".radio-transport button", ".radio-volume input", ".radio-seek", ".media-table button"] },
  { id: "settings", controls: [".settings-tabs button", ".settings-content button", ".settings-content select", ".settings-content input"] },
  { id: "diagnostics", controls: [".page-content button"] },
];
const frame = [".sidebar nav button", ".sidebar-organization select", ".sidebar-bottom button", ".window-titlebar button", ".transmission-bar button"];

async function faultsIn(page: Page, selectors: string[], whole: string[] = []): Promise<string[]> {
  const found = await Promise.all(selectors.map((selector) => layoutFaults(page.locator(selector))));
  const cut = await Promise.all(whole.map((selector) => layoutFaults(page.locator(selector), { wholeText: true })));
  return [...found, ...cut].flat();
}

async function shoot(fake: FakePage, name: string, { width, height, language }: (typeof cases)[number]): Promise<void> {
  await fake.page.evaluate(() => document.querySelectorAll("*").forEach((element) => element.scrollTo(0, 0)));
  await fake.page.screenshot({ path: join(artifacts, `layout-${name}-${language}-${width}x${height}.png`) });
}

describe("layouts", () => {
  it.each(cases)("every main view at $width x $height in $language", async (size) => {
    const { width, height, language } = size;
    const texts = language === "fr" ? fr : en;
    const fake = await pages.open(everything(language));
    const { page } = fake;
    await page.setViewportSize({ width, height });
    await page.locator(".network-table tbody tr").first().waitFor();
    const faults: Record<string, string[]> = {};
    // The first networks show without scrolling.
    faults["first network"] = await layoutFaults(page.locator(".network-table tbody tr").first(), { scroll: false });
    for (const view of views) {
      await page.locator(".sidebar nav").getByRole("button", { name: texts[view.id] }).click();
      await page.locator(view.controls[0]).first().waitFor();
      await shoot(fake, view.id, size);
      faults[view.id] = [...(await faultsIn(page, [...frame, ...view.controls], [".sidebar-organization-label", ".organization-choice-name"])), ...(await pageOverflow(page) > 0 ? ["page scrolls sideways"] : [])];
    }
    for (const tab of ["controls", "interface", "overlay", "updates"]) {
      await page.locator(".sidebar nav").getByRole("button", { name: texts.settings }).click();
      await page.locator(".settings-tabs").getByRole("button", { name: texts[`settings_${tab}` as keyof typeof en] }).click();
      await shoot(fake, `settings-${tab}`, size);
      faults[`settings ${tab}`] = await faultsIn(page, [".settings-content button", ".settings-content select", ".settings-content input"]);
    }
    expect(faults).toEqual(Object.fromEntries(Object.keys(faults).map((key) => [key, []])));
    await fake.close();
  });

  it("opens every view at its top, whatever the view before it had scrolled to", async () => {
    const fake = await pages.open(everything("en"));
    const { page } = fake;
    await page.setViewportSize({ width: 720, height: 540 });
    await page.locator(".network-table tbody tr").first().waitFor();
    const scrolled = () => page.evaluate(() => [...document.querySelectorAll(".main-content, .page-content")].map((element) => element.scrollTop));
    const opened: Record<string, number[]> = {};
    for (const view of ["joined_networks", "settings", "radio", "diagnostics", "communications"] as const) {
      await page.evaluate(() => document.querySelectorAll(".main-content, .page-content").forEach((element) => element.scrollTo(0, 10_000)));
      await page.locator(".sidebar nav").getByRole("button", { name: en[view] }).click();
      await page.locator(".page-header h1").filter({ hasText: en[view] }).waitFor();
      opened[view] = await scrolled();
    }
    expect(opened).toEqual(Object.fromEntries(Object.keys(opened).map((view) => [view, [0, 0]])));
    await fake.close();
  });

  it.each(cases)("sign-in, the organisation chooser and onboarding at $width x $height in $language", async (size) => {
    const { width, height, language } = size;
    const texts = language === "fr" ? fr : en;
    const faults: Record<string, string[]> = {};
    const signIn = await pages.open(config({ preferences: { ...config().preferences, language } }, organizations));
    await signIn.page.setViewportSize({ width, height });
    const form = [".login-form button", ".login-form select", ".login-form input"];
    await signIn.page.getByRole("button", { name: texts.discord_login }).waitFor();
    await shoot(signIn, "sign-in", size);
    faults["sign-in"] = await faultsIn(signIn.page, form);
    await signIn.page.getByRole("button", { name: texts.discord_login }).click();
    await signIn.page.locator(".login-organization select").waitFor();
    await shoot(signIn, "chooser", size);
    faults.chooser = await faultsIn(signIn.page, form);
    await signIn.close();

    const firstRun = everything(language);
    const onboarding = await pages.open({ ...firstRun, preferences: { ...firstRun.preferences, setup_completed: false } });
    await onboarding.page.setViewportSize({ width, height });
    await onboarding.page.getByRole("heading", { name: texts.audio_setup }).waitFor();
    await shoot(onboarding, "onboarding", size);
    faults.onboarding = await faultsIn(onboarding.page, [".setup button", ".setup select"]);
    expect(faults).toEqual({ "sign-in": [], chooser: [], onboarding: [] });
    await onboarding.close();
  });
});
