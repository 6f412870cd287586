import type { PageState } from "./store";
import type { Organization, ServiceObject } from "./service";

export function selectedOrganization(state: PageState): Organization | undefined {
  return state.organizations.find((organization) => organization.id === state.preferences.organization);
}

// The state the network's room last reported, or null before it reported any.
export function roomStateOf(state: PageState, network: unknown): string | null {
  const room = state.voiceStates[String(network)]?.state;
  return typeof room === "string" ? room : null;
}

function joinedRoomStates(state: PageState): string[] {
  return state.networks
    .filter((network) => network.joined === true)
    .map((network) => roomStateOf(state, network.id))
    .filter((room): room is string => room !== null);
}

// A joined network's room is coming back or gone.
export function roomsDown(state: PageState): boolean {
  return joinedRoomStates(state).some((room) => room !== "CONNECTED");
}

// What the header and the sidebar say: the service connection while it is not up, else the worst
// state among the joined networks' rooms.
export function connectionStatusKey(state: PageState): string {
  if (state.controlState !== "CONNECTED") return state.controlState.toLowerCase();
  const rooms = joinedRoomStates(state);
  if (rooms.includes("DISCONNECTED")) return "disconnected";
  if (rooms.includes("RECONNECTING")) return "reconnecting";
  return "connected";
}

// The network transmitted on by default: the stored one, while it is joined.
export function activeNetwork(state: PageState): ServiceObject | undefined {
  const id = state.preferences.active_network;
  if (!id) return undefined;
  return state.networks.find((network) => network.id === id && network.joined === true);
}
