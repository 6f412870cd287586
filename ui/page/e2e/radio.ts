// An organisation with a radio station, a library of three media and one playlist of them.
import type { Locator } from "playwright-core";
import type { FakeConfig } from "./fakeNative";
import { organization, signedInConfig } from "./fixtures";
import type { FakePage } from "./harness";

export const sha = { dawn: "a".repeat(64), noon: "b".repeat(64), dusk: "c".repeat(64) };

export const ids = {
  dawn: "7a0c0c0c-0000-4000-8000-000000000001",
  noon: "7a0c0c0c-0000-4000-8000-000000000002",
  dusk: "7a0c0c0c-0000-4000-8000-000000000003",
  evening: "7a0c0c0c-0000-4000-8000-0000000000aa",
  grace: "5f0c6a1e-0000-4000-8000-00000000000a",
};

const media = (id: string, title: string, sha256: string, extra: Record<string, unknown> = {}) => ({
  id,
  title,
  source_type: "LOCAL_FILE",
  source_url: null,
  original_filename: `${title.toLowerCase()}.mp3`,
  local_path: `/radio/media/${sha256}.mp3`,
  duration_ms: 180_000,
  file_size: 4_194_304,
  sha256,
  thumbnail_url: null,
  created_at: "2025-01-01T00:00:00Z",
  gain_db: 0,
  ...extra,
});

export const library = {
  media: [media(ids.dawn, "Dawn", sha.dawn), media(ids.noon, "Noon", sha.noon, { source_type: "YOUTUBE", duration_ms: 75 * 60_000 }), media(ids.dusk, "Dusk", sha.dusk, { source_type: "SHARED" })],
  playlists: [{ id: ids.evening, name: "Evening", items: [ids.dawn, ids.noon, ids.dusk], repeat: false }],
};

export const regisseurs = [
  { id: "u1", name: "Ada Lovelace", avatar: null, is_me: true },
  { id: ids.grace, name: "Grace Hopper", avatar: null, is_me: false },
];

// This client broadcasting Dawn at revision 5.
export const station = (extra: Record<string, unknown> = {}) => ({
  id: "station-1",
  organization_id: "alpha",
  name: "Alpha FM",
  network_name: "Ops room",
  current_title: "Dawn",
  current_media_hash: sha.dawn,
  current_position_ms: 10_000,
  current_duration_ms: 180_000,
  playback_state: "PLAYING",
  source_kind: "REGISSEUR",
  source_name: "Ada Lovelace",
  source_is_me: true,
  revision: 5,
  max_volume: 1,
  automation_enabled: false,
  automation_suspended: false,
  ...extra,
});

export const stationPath = "GET /api/v1/me/radio?organization_id=alpha";

export function radioConfig(stationFields: Record<string, unknown> = {}, overrides: Partial<FakeConfig> = {}): FakeConfig {
  const base = signedInConfig();
  return {
    ...base,
    library,
    ...overrides,
    replies: { ...base.replies, radio_regisseurs: regisseurs, radio_incoming_transfers: [], ...overrides.replies },
    api: {
      ...base.api,
      "GET /api/v1/me/organizations": [organization("alpha", { capabilities: ["radio.manage"] })],
      [stationPath]: station(stationFields),
      ...overrides.api,
    },
  };
}

export async function openRadio(fake: FakePage): Promise<void> {
  await fake.page.locator(".sidebar nav").getByRole("button", { name: "Radio" }).click();
  await fake.page.locator(".media-table tbody tr").first().waitFor();
}

// Once the view is scrolled the sticky on-air panel turns compact and what lies below it moves
// up: a press begun before the panel caught up with a scroll ends on another element and clicks
// nothing. This presses once the panel has the form the view's scroll position gives it.
export async function clickBelowOnAir(fake: FakePage, control: Locator): Promise<void> {
  await control.scrollIntoViewIfNeeded();
  await fake.page.waitForFunction(() => {
    const view = document.querySelector(".radio-console");
    const panel = document.querySelector(".radio-on-air");
    const scroller = view?.closest(".page-content");
    if (!view || !panel || !scroller) return true;
    const padding = parseFloat(getComputedStyle(scroller).paddingTop) || 0;
    const scrolled = view.getBoundingClientRect().top < scroller.getBoundingClientRect().top + padding - 1;
    return scrolled === panel.classList.contains("is-compact");
  });
  await control.click();
}

// The service's next state, as the events socket and the refresh after an action both see it.
export async function putOnAir(fake: FakePage, fields: Record<string, unknown>): Promise<void> {
  const next = station(fields);
  await fake.replyApi(stationPath, next);
  await fake.emit("radio-state", next);
}
