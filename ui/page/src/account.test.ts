import { describe, expect, it } from "vitest";
import { chooseOrganization, loadAccount, loadOrganization } from "./account";
import { defaultPreferences, type Preferences } from "./preferences";
import type { Organization } from "./service";
import { fakeContext } from "./testing/fakeContext";

const user = { id: "u1", name: "Ada", avatar: null, discord_id: "42" };
const eligible = (id: string): Organization => ({ id, name: `Org ${id}`, display_name: `Ada of ${id}`, service_available: true, client_access: true });

function account(organizations: Organization[], preferences: Partial<Preferences> = {}) {
  return fakeContext(
    {
      "GET /me": user,
      "GET /me/organizations": organizations,
      "GET /me/networks?organization_id=a%2Fb%3F": [{ id: "n1", joined: true }],
      "GET /me/operations?organization_id=a%2Fb%3F": [],
      "GET /me/radio?organization_id=a%2Fb%3F": new Error("radio_not_found"),
      set_user_name: null,
      save_preferences: null,
    },
    { preferences: { ...defaultPreferences, ...preferences } },
  );
}

describe("loadAccount", () => {
  it.each([
    { case: "no organisation listed", listed: [], code: "subscription_required" },
    { case: "service available, no client access", listed: [{ id: "x", service_available: true, client_access: false }], code: "client_access_required" },
    { case: "no service", listed: [{ id: "x", service_available: false, client_access: true }], code: "subscription_required" },
    { case: "two eligible, none saved", listed: [eligible("p"), eligible("q")], code: "" },
  ])("without a chosen organisation ($case) clears the selection and sets '$code'", async ({ listed, code }) => {
    const fake = account(listed as Organization[], { organization: "gone", operation: "op", active_network: "n" });
    await loadAccount(fake.ctx);
    const state = fake.store.get();
    expect(state.errorCode).toBe(code);
    expect(state.controlState).toBe("OFFLINE");
    expect(state.user).toEqual(user);
    const saved = fake.calls.find((call) => call.name === "save_preferences")?.args.value as Preferences;
    expect(saved).toMatchObject({ organization: null, operation: null, active_network: null });
    expect(fake.calls.find((call) => call.name === "set_user_name")?.args).toEqual({ name: "Ada" });
  });

  it("opens the only eligible organisation, encoding its id, and asks for onboarding", async () => {
    const fake = account([eligible("a/b?"), { id: "z", service_available: true, client_access: false }]);
    await loadAccount(fake.ctx);
    expect(fake.names()).toEqual([
      "api /api/v1/me",
      "api /api/v1/me/organizations",
      "set_user_name",
      "save_preferences",
      "api /api/v1/me/organizations",
      "api /api/v1/me/networks?organization_id=a%2Fb%3F",
      "api /api/v1/me/operations?organization_id=a%2Fb%3F",
      "api /api/v1/me/radio?organization_id=a%2Fb%3F",
    ]);
    expect(fake.calls[2].args).toEqual({ name: "Ada of a/b?" });
    expect(fake.store.get()).toMatchObject({ onboarding: true, controlState: "CONNECTED", station: null, networks: [{ id: "n1", joined: true }] });
    expect(fake.store.get().organizations.map((organization) => organization.id)).toEqual(["a/b?"]);
  });
});

describe("loadOrganization", () => {
  it.each([
    [{ id: "o", service_available: true, client_access: false }, "client_access_required"],
    [{ id: "o", service_available: false, client_access: false }, "subscription_required"],
  ])("fails with the access code once the organisation is no longer eligible", async (entry, code) => {
    const fake = account([entry as Organization], { organization: "o", active_network: "n" });
    fake.store.update({ networks: [{ id: "n" }], controlState: "CONNECTED", transmitting: "n" });
    await expect(loadOrganization(fake.ctx, "o")).rejects.toThrow(code);
    expect(fake.store.get()).toMatchObject({ networks: [], controlState: "OFFLINE", transmitting: null });
    expect(fake.store.get().preferences).toMatchObject({ organization: null, active_network: null });
    expect(fake.names()).toContain("save_preferences");
  });

  it("drops the answer of an organisation that was switched away from meanwhile", async () => {
    const fake = account([eligible("o")], { organization: "o" });
    fake.store.update({ networks: [{ id: "mine" }] });
    const pending = loadOrganization(fake.ctx, "o");
    fake.store.update({ preferences: { ...fake.store.get().preferences, organization: "other" } });
    await pending;
    expect(fake.store.get().networks).toEqual([{ id: "mine" }]);
    expect(fake.names()).toEqual(["api /api/v1/me/organizations"]);
  });
});

describe("chooseOrganization", () => {
  it("ignores an id that is not an eligible organisation", async () => {
    const fake = account([eligible("o")]);
    fake.store.update({ user, organizations: [eligible("o")] });
    await chooseOrganization(fake.ctx, "elsewhere");
    expect(fake.calls).toEqual([]);
  });
});
