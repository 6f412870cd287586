import { loadOrganization } from "./account";
import { commitPreferences, type PageContext } from "./context";
import type { ServiceObject } from "./service";
import type { CommunicationsTab } from "./store";

export type Network = ServiceObject;
export type Operation = ServiceObject;

export interface Participant {
  id: string;
  name: string;
}

export const isJoined = (network: Network): boolean => network.joined === true;

// Neither joined nor open to joining: shown locked, without actions.
export const isUnavailable = (network: Network): boolean => network.joined !== true && network.joinable !== true;

const hasOperation = (network: Network): boolean => network.operation_id !== null && network.operation_id !== undefined;

export function participantCount(network: Network): number {
  return typeof network.participant_count === "number" ? network.participant_count : 0;
}

export function participantsOf(network: Network): Participant[] {
  return Array.isArray(network.participants) ? (network.participants as Participant[]) : [];
}

export function communicationsNetworks(networks: Network[], tab: CommunicationsTab): Network[] {
  return networks.filter((network) => !hasOperation(network) && network.scope === tab);
}

export function operationNetworks(networks: Network[], operationId: string | null): Network[] {
  if (operationId === null) return [];
  return networks.filter(
    (network) => network.operation_id === operationId && (network.scope === "OPERATION" || network.scope === "COLLABORATIVE"),
  );
}

export function networkById(networks: Network[], id: string | null): Network | undefined {
  return id === null ? undefined : networks.find((network) => network.id === id);
}

export interface NetworkGroup {
  key: string;
  label: string;
  items: Network[];
}

// General, collaborative, then one group per operation; a joined network that fits none is left out.
export function joinedGroups(networks: Network[], operations: Operation[], generalLabel: string, collaborativeLabel: string): NetworkGroup[] {
  const joined = networks.filter(isJoined);
  const groups: NetworkGroup[] = [
    { key: "GENERAL", label: generalLabel, items: joined.filter((network) => !hasOperation(network) && network.scope === "GENERAL") },
    { key: "COLLABORATIVE", label: collaborativeLabel, items: joined.filter((network) => !hasOperation(network) && network.scope === "COLLABORATIVE") },
    ...operations.map((operation) => ({
      key: String(operation.id),
      label: String(operation.name ?? ""),
      items: joined.filter((network) => network.operation_id === operation.id),
    })),
  ];
  return groups.filter((group) => group.items.length > 0);
}

export interface OperationStatus {
  approved: boolean;
  pending: boolean;
  live: boolean;
  // A text key, or a lower-cased state shown through the value texts.
  label: string;
}

export function operationStatus(operation: Operation): OperationStatus {
  const state = String(operation.participant_state ?? "");
  const approved = state === "APPROVED";
  const pending = operation.access_policy === "MANAGED" && (state === "REQUESTED" || state === "PLANNED");
  let label = "request_operation_access";
  if (approved) label = "approved";
  else if (pending) label = state.toLowerCase();
  else if (operation.access_policy === "OPEN") label = "join_operation";
  return { approved, pending, live: operation.state === "ACTIVE", label };
}

function postCommand(ctx: PageContext, organizationId: unknown, command: Record<string, unknown>): Promise<ServiceObject | null> {
  return ctx.request<ServiceObject | null>("/commands", "POST", { organization_id: organizationId, command });
}

async function reloadOrganization(ctx: PageContext): Promise<void> {
  const organization = ctx.store.latestPreferences().organization;
  if (organization) await loadOrganization(ctx, organization);
}

export async function joinOrLeaveNetwork(ctx: PageContext, network: Network, join: boolean): Promise<void> {
  await postCommand(ctx, network.organization_id, { type: join ? "network_join" : "network_leave", network_id: network.id });
  const copy = ctx.store.latestPreferences();
  // Saving refreshes the networks and reconciles the rooms by itself.
  if (!join && copy.active_network === network.id) await commitPreferences(ctx, { ...copy, active_network: null });
  else await ctx.invoke("synchronize");
  await reloadOrganization(ctx);
}

export async function selectTransmitNetwork(ctx: PageContext, network: Network): Promise<void> {
  if (!isJoined(network)) return;
  const copy = ctx.store.latestPreferences();
  const operation = hasOperation(network) ? String(network.operation_id) : copy.operation;
  await commitPreferences(ctx, { ...copy, active_network: String(network.id), operation });
}

export async function clearTransmitTarget(ctx: PageContext): Promise<void> {
  const copy = ctx.store.latestPreferences();
  if (copy.active_network) await ctx.invoke("ptt", { pressed: false });
  await commitPreferences(ctx, { ...ctx.store.latestPreferences(), active_network: null });
  ctx.store.update({ transmitting: null });
}

export async function chooseOperation(ctx: PageContext, operation: Operation): Promise<void> {
  await commitPreferences(ctx, { ...ctx.store.latestPreferences(), operation: String(operation.id), active_network: null });
}

export async function joinOperation(ctx: PageContext, operation: Operation): Promise<void> {
  const answer = await postCommand(ctx, operation.organization_id, { type: "operation_join", operation_id: operation.id });
  await ctx.invoke("synchronize");
  await loadOrganization(ctx, String(operation.organization_id));
  if (answer?.participant_state === "APPROVED") await chooseOperation(ctx, operation);
}

export async function leaveOperation(ctx: PageContext, operation: Operation): Promise<void> {
  await postCommand(ctx, operation.organization_id, { type: "operation_leave", operation_id: operation.id });
  const { preferences: copy, networks } = ctx.store.get();
  const active = networkById(networks, copy.active_network);
  await commitPreferences(ctx, {
    ...copy,
    operation: copy.operation === operation.id ? null : copy.operation,
    active_network: active !== undefined && active.operation_id === operation.id ? null : copy.active_network,
  });
  await ctx.invoke("synchronize");
  await loadOrganization(ctx, String(operation.organization_id));
}
