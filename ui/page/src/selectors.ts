import type { PageState } from "./store";
import type { Organization, ServiceObject } from "./service";

export function selectedOrganization(state: PageState): Organization | undefined {
  return state.organizations.find((organization) => organization.id === state.preferences.organization);
}

export function controlStateKey(state: PageState): string {
  return state.controlState.toLowerCase();
}

// The network transmitted on by default: the stored one, while it is joined.
export function activeNetwork(state: PageState): ServiceObject | undefined {
  const id = state.preferences.active_network;
  if (!id) return undefined;
  return state.networks.find((network) => network.id === id && network.joined === true);
}
