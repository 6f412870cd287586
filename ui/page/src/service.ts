// Service replies stay JSON objects read by key.
export type ServiceObject = Record<string, unknown>;

export interface User extends ServiceObject {
  id?: string;
  name?: string;
  avatar?: string | null;
  discord_id?: string | null;
}

export interface Branding {
  client_enabled?: boolean;
  logo?: string | null;
  accent?: string | null;
  background?: string | null;
  panel?: string | null;
}

export interface Organization extends ServiceObject {
  id: string;
  name?: string;
  display_name?: string | null;
  service_available?: boolean;
  client_access?: boolean;
  capabilities?: string[];
  branding?: Branding | null;
}

export interface OpenSpace {
  organization_id: string;
  name: string;
  networks: ServiceObject[];
}

export interface Device {
  id: string;
  name: string;
  input: boolean;
}

export function isEligible(organization: Organization): boolean {
  return organization.service_available === true && organization.client_access === true;
}

export function eligibleOrganizations(list: unknown): Organization[] {
  return Array.isArray(list) ? (list as Organization[]).filter(isEligible) : [];
}

export function accessCodeFor(organization: Organization): string {
  return organization.service_available === true ? "client_access_required" : "subscription_required";
}

export function openSpaceOrganization(space: OpenSpace, user: User | null): Organization {
  return {
    id: space.organization_id,
    name: `Open-Nubrel · ${space.name}`,
    display_name: user?.name ?? null,
    guild_id: null,
    capabilities: [],
    service_available: true,
    client_access: true,
  };
}

export function radioAllowed(organization: Organization | undefined): boolean {
  const capabilities = organization?.capabilities ?? [];
  return capabilities.includes("radio.manage") || capabilities.includes("admin.system");
}

export function displayName(organization: Organization | undefined, user: User | null): string {
  return organization?.display_name || user?.name || "";
}

// Ids and image names go into a URL, so only their expected alphabets are accepted.
export function avatarUrl(user: User | null, host: string): string | null {
  const id = user?.discord_id;
  const avatar = user?.avatar;
  if (typeof id !== "string" || !/^[0-9]+$/.test(id)) return null;
  if (typeof avatar !== "string" || !/^[A-Za-z0-9_]+$/.test(avatar)) return null;
  return `${host}/avatars/${id}/${avatar}.png?size=64`;
}

export function safeLogoUrl(logo: unknown): string | null {
  if (typeof logo !== "string") return null;
  if (/^data:image\//i.test(logo)) return logo;
  try {
    return new URL(logo).protocol === "https:" ? logo : null;
  } catch {
    return null;
  }
}
