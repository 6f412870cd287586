import { commitPreferences, reportError, savePreferences, type PageContext } from "./context";
import { errorCodeOf } from "./errors";
import { withoutSelection, type Preferences } from "./preferences";
import {
  accessCodeFor,
  eligibleOrganizations,
  openSpaceOrganization,
  type OpenSpace,
  type Organization,
  type ServiceObject,
  type User,
} from "./service";
import type { SignInVia } from "./store";

const byOrganization = (id: string) => `?organization_id=${encodeURIComponent(id)}`;

function listOf(reply: unknown): ServiceObject[] {
  return Array.isArray(reply) ? (reply as ServiceObject[]) : [];
}

function stillSelected(ctx: PageContext, id: string): boolean {
  return ctx.store.latestPreferences().organization === id;
}

async function loadOpenSpace(ctx: PageContext): Promise<OpenSpace> {
  const space = await ctx.invoke<OpenSpace>("open_nubrel_space");
  ctx.store.update({ networks: listOf(space?.networks), operations: [], station: null, controlState: "CONNECTED" });
  return space;
}

export function applyOverlay(ctx: PageContext, record: Preferences): void {
  if (record.overlay === "HIDDEN") return;
  ctx
    .invoke("overlay", { mode: record.overlay, locked: record.overlay_options?.locked, options: record.overlay_options })
    .catch((failure) => reportError(ctx, failure));
}

export async function loadAccount(ctx: PageContext): Promise<void> {
  const [user, listed] = await Promise.all([
    ctx.request<User>("/me"),
    ctx.request<Organization[]>("/me/organizations"),
  ]);
  const eligible = eligibleOrganizations(listed);
  ctx.store.update({ user, organizations: eligible });

  const copy = ctx.store.latestPreferences();
  if (copy.open_nubrel_token) {
    const space = await loadOpenSpace(ctx);
    ctx.store.update({ organizations: [openSpaceOrganization(space, user)] });
    applyOverlay(ctx, copy);
    return;
  }

  const chosen =
    eligible.find((organization) => organization.id === copy.organization) ??
    (eligible.length === 1 ? eligible[0] : undefined);
  await ctx.invoke("set_user_name", { name: (chosen?.display_name || user?.name)! });

  if (!chosen) {
    const record = withoutSelection(ctx.store.latestPreferences());
    const anyServiceAvailable = listOf(listed).some((organization) => organization.service_available === true);
    const errorCode = eligible.length > 0 ? "" : anyServiceAvailable ? "client_access_required" : "subscription_required";
    ctx.store.update({ networks: [], operations: [], controlState: "OFFLINE", errorCode });
    await savePreferences(ctx, record);
    return;
  }

  const record = { ...ctx.store.latestPreferences(), organization: chosen.id };
  await enterOrganization(ctx, chosen.id, () => savePreferences(ctx, record));
  applyOverlay(ctx, record);
}

// Set-up that is not completed comes first, whatever the load answers; until its first answers
// the organisation shows as loading, never as an empty, offline one.
async function enterOrganization(ctx: PageContext, id: string, select: () => Promise<void>): Promise<void> {
  if (ctx.store.latestPreferences().setup_completed === false) ctx.store.update({ onboarding: true });
  ctx.store.update({ organizationLoading: true });
  try {
    await select();
    await loadOrganization(ctx, id);
  } finally {
    ctx.store.update({ organizationLoading: false });
  }
}

export async function loadOrganization(ctx: PageContext, id: string): Promise<void> {
  if (ctx.store.latestPreferences().open_nubrel_token) {
    await loadOpenSpace(ctx);
    return;
  }
  const listed = await ctx.request<Organization[]>("/me/organizations");
  if (!stillSelected(ctx, id)) return;
  const eligible = eligibleOrganizations(listed);
  ctx.store.update({ organizations: eligible });

  if (!eligible.some((organization) => organization.id === id)) {
    const entry = listOf(listed).find((organization) => organization.id === id) as Organization | undefined;
    const code = entry ? accessCodeFor(entry) : "client_access_required";
    ctx.store.update({
      networks: [],
      operations: [],
      station: null,
      voiceStates: {},
      transmitting: null,
      controlState: "OFFLINE",
    });
    await savePreferences(ctx, withoutSelection(ctx.store.latestPreferences()));
    throw new Error(code);
  }

  const [networks, operations] = await Promise.all([
    ctx.request(`/me/networks${byOrganization(id)}`),
    ctx.request(`/me/operations${byOrganization(id)}`),
  ]);
  if (!stillSelected(ctx, id)) return;
  ctx.store.update({ networks: listOf(networks), operations: listOf(operations) });
  await loadStation(ctx, id);
  if (stillSelected(ctx, id)) ctx.store.update({ controlState: "CONNECTED" });
}

export async function loadStation(ctx: PageContext, id: string): Promise<void> {
  try {
    const station = await ctx.request<ServiceObject>(`/me/radio${byOrganization(id)}`);
    if (stillSelected(ctx, id)) ctx.store.update({ station });
  } catch (failure) {
    if (!errorCodeOf(failure).includes("not_found")) throw failure;
    if (stillSelected(ctx, id)) ctx.store.update({ station: null });
  }
}

export async function chooseOrganization(ctx: PageContext, id: string): Promise<void> {
  const { user, organizations, preferences } = ctx.store.get();
  const organization = organizations.find((entry) => entry.id === id);
  if (!user || !organization) return;
  const record: Preferences = { ...preferences, open_nubrel_token: null, organization: id, operation: null, active_network: null };
  await ctx.invoke("set_user_name", { name: (organization.display_name || user.name)! });
  await enterOrganization(ctx, id, () => commitPreferences(ctx, record));
}

export async function enterOpenSpace(ctx: PageContext, invitation: string): Promise<void> {
  if (!ctx.store.get().user) {
    if (!(await login(ctx, "invitation"))) return;
    ctx.store.update({ user: await ctx.request<User>("/me") });
  }
  await ctx.invoke("open_nubrel_enter", { link: invitation.trim() });
  ctx.store.update({ preferences: await ctx.invoke<Preferences>("preferences") });
  await loadAccount(ctx);
  ctx.store.update({ invitation: "" });
}

export async function leaveOpenSpace(ctx: PageContext): Promise<void> {
  const record = { ...withoutSelection(ctx.store.get().preferences), open_nubrel_token: null };
  await savePreferences(ctx, record);
  await loadAccount(ctx);
}

// False when the member cancelled it. Without a browser the native side sends the address to
// open elsewhere ("sign-in-address") and waits all the same.
async function login(ctx: PageContext, via: SignInVia): Promise<boolean> {
  ctx.store.update({ signingIn: via, signInAddress: null });
  try {
    await ctx.invoke("login");
    return true;
  } catch (failure) {
    if (errorCodeOf(failure) === "auth_cancelled") return false;
    throw failure;
  } finally {
    ctx.store.update({ signingIn: null, signInAddress: null });
  }
}

export async function signIn(ctx: PageContext): Promise<void> {
  if (await login(ctx, "discord")) await loadAccount(ctx);
}

// The waiting sign-in then fails with "auth_cancelled".
export function cancelSignIn(ctx: PageContext): void {
  ctx.invoke("cancel_login").catch((failure) => reportError(ctx, failure));
}

// Only while a sign-in waits: a late address belongs to no sign-in.
export function showSignInAddress(ctx: PageContext, payload: { url?: unknown } | null): void {
  if (ctx.store.get().signingIn === null || typeof payload?.url !== "string") return;
  ctx.store.update({ signInAddress: payload.url });
}

export async function signOut(ctx: PageContext): Promise<void> {
  await ctx.invoke("logout");
  ctx.store.update({ user: null, networks: [] });
}
