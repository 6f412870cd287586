import { mkdirSync } from "node:fs";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll } from "vitest";
import { defaultPreferences } from "../src/preferences";
import type { FakeConfig } from "./fakeNative";
import { artifacts, launchBrowser, openPage, serveDist, type Call, type FakePage } from "./harness";

export const user = { id: "u1", name: "Ada Lovelace", avatar: null, discord_id: "1234" };

export const organization = (id: string, extra: Record<string, unknown> = {}) => ({
  id,
  name: `Squadron ${id}`,
  display_name: "Ada",
  service_available: true,
  client_access: true,
  capabilities: [],
  ...extra,
});

export function config(overrides: Partial<FakeConfig> = {}, organizations: unknown[] = [organization("alpha")]): FakeConfig {
  return {
    signedIn: false,
    preferences: { ...defaultPreferences },
    replies: { check_update: { available: false }, audio_devices: [], connection_quality: 3 },
    api: {
      "GET /api/v1/me": user,
      "GET /api/v1/me/organizations": organizations,
      "GET /api/v1/me/networks?organization_id=alpha": [],
      "GET /api/v1/me/operations?organization_id=alpha": [],
      "GET /api/v1/me/radio?organization_id=alpha": { error: "radio_not_found" },
    },
    ...overrides,
  };
}

// Signed in to "alpha" with set-up done: the page opens on the main shell.
export function signedInConfig(preferences: Record<string, unknown> = {}, overrides: Partial<FakeConfig> = {}): FakeConfig {
  return config({
    signedIn: true,
    preferences: { ...defaultPreferences, organization: "alpha", setup_completed: true, ...preferences },
    ...overrides,
  });
}

export const saved = (calls: Call[]) =>
  calls.filter((call) => call.name === "save_preferences").map((call) => call.args.value as Record<string, unknown>);

export const callsOf = (calls: Call[], name: string) => calls.filter((call) => call.name === name).map((call) => call.args);

// One browser and one page server for a test file; each opened page is a fresh context.
export function usePages(): { open: (config: FakeConfig, options?: OpenOptions) => Promise<FakePage> } {
  let server: Awaited<ReturnType<typeof serveDist>>;
  let browser: Browser;
  beforeAll(async () => {
    server = await serveDist();
    browser = await launchBrowser();
    mkdirSync(artifacts, { recursive: true });
  });
  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });
  return {
    open: (config, { path = "", prepare } = {}) => openPage(browser, `${server.url}${path}`, config, prepare),
  };
}

export interface OpenOptions {
  // Relative to the page's origin, for instance "index.html?overlay=1".
  path?: string;
  prepare?: (page: Page) => Promise<void>;
}
