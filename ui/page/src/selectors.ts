import type { PageState } from "./store";
import type { Organization } from "./service";

export function selectedOrganization(state: PageState): Organization | undefined {
  return state.organizations.find((organization) => organization.id === state.preferences.organization);
}

export function controlStateKey(state: PageState): string {
  return state.controlState.toLowerCase();
}
