import type { Organization } from "./service";

const defaults = {
  "--gold": "#f0c978",
  "--gold-soft": "#bd8b3d",
  "--bg": "#080a0b",
  "--panel": "#111315",
  "--panel-raised": "#1a1b1d",
} as const;

type Variable = keyof typeof defaults;
const source: Record<Variable, "accent" | "background" | "panel"> = {
  "--gold": "accent",
  "--gold-soft": "accent",
  "--bg": "background",
  "--panel": "panel",
  "--panel-raised": "panel",
};

const hexColour = /^#[0-9a-fA-F]{6}$/;

export function brandingColours(organization: Organization | undefined): Record<Variable, string> {
  const branding = organization?.branding;
  const enabled = branding?.client_enabled === true;
  const result: Record<Variable, string> = { ...defaults };
  for (const variable of Object.keys(defaults) as Variable[]) {
    const colour = enabled ? branding?.[source[variable]] : undefined;
    if (typeof colour === "string" && hexColour.test(colour)) result[variable] = colour;
  }
  return result;
}

export function applyBranding(organization: Organization | undefined): void {
  const root = document.documentElement;
  for (const [variable, colour] of Object.entries(brandingColours(organization))) {
    root.style.setProperty(variable, colour);
  }
}
