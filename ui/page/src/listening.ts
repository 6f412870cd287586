import { adoptPreferences, reportError, sendCommittedPreferences, type PageContext } from "./context";
import { latestOnly, perContext } from "./latestOnly";
import { defaultNetworkSettings, type NetworkSettings, type Preferences } from "./preferences";

export type ListeningChange = Partial<Pick<NetworkSettings, "gain" | "pan" | "muted">>;

// Listening settings belong to a network role: networks sharing a binding key share them.
export function networkSettingsFor(preferences: Preferences, bindingKey: string): NetworkSettings {
  return { ...defaultNetworkSettings, ...preferences.network_settings?.[bindingKey] };
}

export function participantVolume(volumes: Record<string, number> | undefined, participantId: string): number {
  const value = volumes?.[participantId];
  return typeof value === "number" && Number.isFinite(value) ? value : 1;
}

// Every listening change is answered with "preferences-updated". While later changes still wait,
// the answer to an earlier one would pull its slider back under the pointer, so the answers are
// held until the last change has settled, and only the newest is taken.
function listeningWork(ctx: PageContext) {
  const work = {
    running: 0,
    held: null as Preferences | null,
    track: async (change: Promise<unknown>): Promise<void> => {
      work.running += 1;
      try {
        await change;
      } finally {
        work.running -= 1;
        if (work.running === 0 && work.held) {
          adoptPreferences(ctx, work.held);
          work.held = null;
        }
      }
    },
    // A slider sends a save per tick; each is the whole record, so only the newest one waiting
    // is worth sending, and never before the one in flight has settled.
    save: latestOnly((record: Preferences) => sendCommittedPreferences(ctx, record)),
  };
  return work;
}

const workOf = perContext(listeningWork);

// True when a "preferences-updated" record waits for the listening changes to settle.
export function holdWhileListeningChanges(ctx: PageContext, record: Preferences): boolean {
  const work = workOf(ctx);
  if (work.running === 0) return false;
  work.held = record;
  return true;
}

export function saveNetworkSettings(ctx: PageContext, bindingKey: string, change: ListeningChange): Promise<void> {
  const copy = ctx.store.latestPreferences();
  const record: Preferences = {
    ...copy,
    network_settings: { ...copy.network_settings, [bindingKey]: { ...networkSettingsFor(copy, bindingKey), ...change } },
  };
  ctx.store.update({ preferences: record });
  const work = workOf(ctx);
  return work.track(work.save(record));
}

// The copy shows the value at once; every value goes at once, and the native side keeps their
// order, so the steps of a drag share a write there instead of waiting for each other here.
export function changeParticipantVolume(ctx: PageContext, participantId: string, value: number): Promise<void> {
  const gain = Math.min(2, Math.max(0, value));
  const copy = ctx.store.latestPreferences();
  const volumes = { ...copy.participant_volumes };
  if (gain === 1) delete volumes[participantId];
  else volumes[participantId] = gain;
  ctx.store.update({ preferences: { ...copy, participant_volumes: volumes } });
  const work = workOf(ctx);
  return work.track(ctx.invoke("set_participant_volume", { participantId, gain })).catch((failure) => reportError(ctx, failure));
}
