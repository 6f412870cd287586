import { subscribe, type Release } from "../bridge";
import type { PageContext } from "../context";
import { whileVisible } from "../lifecycle";
import type { Preferences } from "../preferences";
import type { ServiceObject } from "../service";

export const snapshotPeriodMs = 500;

interface OverlaySnapshot {
  preferences?: Preferences;
  networks?: ServiceObject[];
  organization?: string;
  local_user?: string;
  quality?: number;
  transmitting?: string | null;
  speakers?: Record<string, string[]>;
  members?: Record<string, number>;
}

function voiceStatesOf(speakers: OverlaySnapshot["speakers"]): Record<string, ServiceObject> {
  const states: Record<string, ServiceObject> = {};
  for (const [network, names] of Object.entries(speakers ?? {})) {
    states[network] = { network_id: network, state: "CONNECTED", speakers: Array.isArray(names) ? names : [] };
  }
  return states;
}

// The overlay's data: three events and a snapshot polled twice a second while shown. An event that
// arrives while a snapshot is requested is newer than that snapshot, so the two counters let
// it win.
export function startOverlaySnapshots(ctx: PageContext): Release {
  const { store } = ctx;
  let alive = true;
  let inFlight = false;
  let pttEvents = 0;
  let preferenceEvents = 0;

  const releases: Release[] = [
    subscribe<string | null>("ptt-state", (network) => {
      if (!alive) return;
      pttEvents += 1;
      store.update({ transmitting: network ?? null });
    }),
    subscribe<string | null>("active-network", (network) => {
      if (!alive) return;
      preferenceEvents += 1;
      store.update((state) => ({ preferences: { ...state.preferences, active_network: network ?? null } }));
    }),
    subscribe<Preferences>("preferences-updated", (record) => {
      if (!alive) return;
      preferenceEvents += 1;
      store.update({ preferences: record });
    }),
  ];

  const takeSnapshot = async () => {
    if (!alive || inFlight) return;
    inFlight = true;
    const pttBefore = pttEvents;
    const preferencesBefore = preferenceEvents;
    try {
      const snapshot = await ctx.invoke<OverlaySnapshot>("overlay_snapshot");
      if (!alive || !snapshot) return;
      store.update((state) => ({
        preferences: preferenceEvents === preferencesBefore && snapshot.preferences ? snapshot.preferences : state.preferences,
        networks: Array.isArray(snapshot.networks) ? snapshot.networks : [],
        overlayOrganization: String(snapshot.organization ?? ""),
        overlayLocalUser: String(snapshot.local_user ?? ""),
        connectionQuality: typeof snapshot.quality === "number" ? snapshot.quality : state.connectionQuality,
        transmitting: pttEvents === pttBefore ? (snapshot.transmitting ?? null) : state.transmitting,
        voiceStates: voiceStatesOf(snapshot.speakers),
        overlayRoomMembers: snapshot.members && typeof snapshot.members === "object" ? snapshot.members : {},
      }));
    } catch {
      // The last shown state stays until the next tick.
    } finally {
      inFlight = false;
    }
  };

  // The shell registers listeners at once, so the three are settled here. A hidden overlay polls
  // nothing; it takes a snapshot the moment it shows.
  void takeSnapshot();
  releases.push(
    whileVisible(() => {
      void takeSnapshot();
      const timer = setInterval(() => void takeSnapshot(), snapshotPeriodMs);
      return () => clearInterval(timer);
    }),
  );
  return () => {
    alive = false;
    releases.forEach((release) => release());
  };
}
