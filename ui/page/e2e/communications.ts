// An organisation with one network of each row kind, two operations and two voice rooms.
import type { FakeConfig } from "./fakeNative";
import { signedInConfig } from "./fixtures";

export const ids = {
  command: "0c0c0c0c-0000-4000-8000-000000000001",
  logistics: "0c0c0c0c-0000-4000-8000-000000000002",
  archive: "0c0c0c0c-0000-4000-8000-000000000003",
  ops: "0c0c0c0c-0000-4000-8000-000000000004",
  briefing: "0c0c0c0c-0000-4000-8000-000000000005",
  redNet: "0c0c0c0c-0000-4000-8000-000000000006",
  redShared: "0c0c0c0c-0000-4000-8000-000000000007",
  grace: "5f0c6a1e-0000-4000-8000-00000000000a",
  linus: "5f0c6a1e-0000-4000-8000-00000000000b",
};

const network = (id: string, name: string, extra: Record<string, unknown>) => ({
  id,
  organization_id: "alpha",
  operation_id: null,
  name,
  scope: "GENERAL",
  policy: "OPEN",
  audio_policy: "MIX",
  priority: 0,
  joined: false,
  joinable: false,
  locked: false,
  self_leave: true,
  tx: false,
  radio: false,
  broadcast: false,
  binding_key: name.toLowerCase(),
  participant_count: 0,
  participants: [],
  ...extra,
});

const people = [
  { id: "u1", name: "Ada Lovelace" },
  { id: ids.grace, name: "Grace Hopper" },
  { id: ids.linus, name: "Linus" },
];

export const networks = [
  network(ids.command, "Command", {
    joined: true,
    locked: true,
    self_leave: false,
    tx: true,
    policy: "MANAGED",
    audio_policy: "DUCK",
    priority: 10,
    ptt_required: true,
    participant_count: 3,
    participants: people,
  }),
  network(ids.logistics, "Logistics", { joinable: true, participant_count: 4 }),
  network(ids.archive, "Archive", { policy: "CLOSED" }),
  network(ids.ops, "Ops room", { joined: true, tx: true, radio: true, binding_key: "ops", participant_count: 2, participants: people.slice(0, 2) }),
  network(ids.briefing, "Briefing", { scope: "COLLABORATIVE", joined: true, broadcast: true, binding_key: "ops", audio_policy: "EXCLUSIVE" }),
  network(ids.redNet, "Red net", { scope: "OPERATION", operation_id: "op-red", joined: true, tx: true }),
  network(ids.redShared, "Red shared", { scope: "COLLABORATIVE", operation_id: "op-red", joinable: true }),
];

export const operations = [
  { id: "op-red", organization_id: "alpha", name: "Red Dawn", state: "ACTIVE", access_policy: "OPEN", participant_state: "APPROVED" },
  { id: "op-blue", organization_id: "alpha", name: "Blue Sky", state: "ACTIVE", access_policy: "MANAGED", participant_state: null },
  { id: "op-grey", organization_id: "alpha", name: "Grey Owl", state: "ENDED", access_policy: "OPEN", participant_state: "APPROVED" },
];

export const snapshot = { microphone: true, output: true, level: 420, quality: 2, ptt: true, network: [], audio: {} };

// Signed in to "alpha" with set-up done; the microphone runs and both voice rooms answer.
export function signedIn(preferences: Record<string, unknown> = {}, overrides: Partial<FakeConfig> = {}): FakeConfig {
  const base = signedInConfig(preferences);
  return {
    ...base,
    ...overrides,
    replies: {
      ...base.replies,
      diagnostics: snapshot,
      capture_meter: { dbfs: -30, active: true },
      synchronize: null,
      ptt: null,
      mute: null,
      ...overrides.replies,
    },
    api: {
      ...base.api,
      "GET /api/v1/me/networks?organization_id=alpha": networks,
      "GET /api/v1/me/operations?organization_id=alpha": operations,
      "POST /api/v1/commands": {},
      ...overrides.api,
    },
  };
}
