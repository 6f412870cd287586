import { defaultPreferences } from "../src/preferences";
import type { FakeConfig } from "./fakeNative";
import type { Call } from "./harness";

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

// A signed-out start in the organisation "alpha", which has no networks yet.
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

export const saved = (calls: Call[]) =>
  calls.filter((call) => call.name === "save_preferences").map((call) => call.args.value as Record<string, unknown>);
