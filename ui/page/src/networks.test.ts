import { describe, expect, it } from "vitest";
import {
  clearTransmitTarget,
  communicationsNetworks,
  joinedGroups,
  leaveOperation,
  operationNetworks,
  operationStatus,
  selectTransmitNetwork,
} from "./networks";
import { defaultPreferences, type Preferences } from "./preferences";
import { fakeContext } from "./testing/fakeContext";

const networks = [
  { id: "g", scope: "GENERAL", joined: true, operation_id: null },
  { id: "c", scope: "COLLABORATIVE", joined: true },
  { id: "og", scope: "GENERAL", joined: true, operation_id: "op" },
  { id: "oc", scope: "COLLABORATIVE", joined: true, operation_id: "op" },
  { id: "oo", scope: "OPERATION", joined: false, operation_id: "op" },
  { id: "lost", scope: "OPERATION", joined: true, operation_id: "gone" },
  { id: "odd", scope: "RADIO", joined: true },
];

describe("network lists", () => {
  it("keep operation networks out of the tabs and general ones out of the operation", () => {
    const ids = (list: { id?: unknown }[]) => list.map((network) => network.id);
    expect(ids(communicationsNetworks(networks, "GENERAL"))).toEqual(["g"]);
    expect(ids(communicationsNetworks(networks, "COLLABORATIVE"))).toEqual(["c"]);
    expect(ids(operationNetworks(networks, "op"))).toEqual(["oc", "oo"]);
    expect(operationNetworks(networks, null)).toEqual([]);
  });

  it("group joined networks by scope, then by listed operation, dropping empty groups", () => {
    const groups = joinedGroups(networks, [{ id: "op", name: "Red" }, { id: "idle", name: "Idle" }], "General", "Collaborative");
    expect(groups.map((group) => [group.key, group.label, group.items.map((network) => network.id)])).toEqual([
      ["GENERAL", "General", ["g"]],
      ["COLLABORATIVE", "Collaborative", ["c"]],
      ["op", "Red", ["og", "oc"]],
    ]);
  });
});

describe("operationStatus", () => {
  it.each([
    [{ state: "ACTIVE", access_policy: "OPEN", participant_state: "APPROVED" }, { approved: true, pending: false, live: true, label: "approved" }],
    [{ state: "ACTIVE", access_policy: "MANAGED", participant_state: "REQUESTED" }, { approved: false, pending: true, live: true, label: "requested" }],
    [{ state: "DRAFT", access_policy: "MANAGED", participant_state: "PLANNED" }, { approved: false, pending: true, live: false, label: "planned" }],
    [{ state: "ACTIVE", access_policy: "OPEN", participant_state: "REQUESTED" }, { approved: false, pending: false, live: true, label: "join_operation" }],
    [{ state: "ACTIVE", access_policy: "MANAGED", participant_state: null }, { approved: false, pending: false, live: true, label: "request_operation_access" }],
    [{ state: "ENDED", access_policy: "HYBRID", participant_state: "REJECTED" }, { approved: false, pending: false, live: false, label: "request_operation_access" }],
  ])("%j", (operation, status) => expect(operationStatus(operation)).toEqual(status));
});

describe("leaveOperation", () => {
  const listed = [
    { id: "in-op", operation_id: "op", joined: true },
    { id: "elsewhere", operation_id: null, joined: true },
  ];
  it.each([
    { case: "the current one, active network inside", operation: "op", active: "in-op", expected: { operation: null, active_network: null } },
    { case: "the current one, active network outside", operation: "op", active: "elsewhere", expected: { operation: null, active_network: "elsewhere" } },
    { case: "another one, active network inside", operation: "other", active: "in-op", expected: { operation: "other", active_network: null } },
    { case: "another one, active network outside", operation: "other", active: "elsewhere", expected: { operation: "other", active_network: "elsewhere" } },
  ])("leaving $case", async ({ operation, active, expected }) => {
    const fake = fakeContext(
      {
        "POST /commands": {},
        save_preferences: null,
        synchronize: null,
        "GET /me/organizations": [{ id: "o", service_available: true, client_access: true }],
        "GET /me/networks?organization_id=o": listed,
        "GET /me/operations?organization_id=o": [],
        "GET /me/radio?organization_id=o": null,
      },
      { preferences: { ...defaultPreferences, organization: "o", operation, active_network: active }, networks: listed },
    );
    await leaveOperation(fake.ctx, { id: "op", organization_id: "o" });
    expect(fake.calls[0].args.body).toEqual({ organization_id: "o", command: { type: "operation_leave", operation_id: "op" } });
    expect(fake.calls[1].args.value).toMatchObject(expected);
    expect(fake.names().slice(2, 4)).toEqual(["synchronize", "api /api/v1/me/organizations"]);
  });
});

describe("transmit target", () => {
  it("selects only joined networks and takes the operation of an operation network", async () => {
    const fake = fakeContext({ save_preferences: null }, { preferences: { ...defaultPreferences, operation: "kept" } });
    await selectTransmitNetwork(fake.ctx, { id: "n", joined: false });
    expect(fake.calls).toEqual([]);
    await selectTransmitNetwork(fake.ctx, { id: "n", joined: true, operation_id: null });
    await selectTransmitNetwork(fake.ctx, { id: "m", joined: true, operation_id: "op" });
    const saved = fake.calls.map((call) => call.args.value as Preferences);
    expect(saved.map((record) => [record.active_network, record.operation])).toEqual([
      ["n", "kept"],
      ["m", "op"],
    ]);
  });

  it("stops at a refused release: nothing saved and the transmitting network kept", async () => {
    const fake = fakeContext({ ptt: new Error("network_required") }, { preferences: { ...defaultPreferences, active_network: "n" }, transmitting: "n" });
    await expect(clearTransmitTarget(fake.ctx)).rejects.toThrow("network_required");
    expect(fake.names()).toEqual(["ptt"]);
    expect(fake.store.get()).toMatchObject({ transmitting: "n", preferences: { active_network: "n" } });
  });
});
