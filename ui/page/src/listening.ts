import { reportError, sendCommittedPreferences, type PageContext } from "./context";
import { inOrder, latestOnly, perContext } from "./latestOnly";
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

// A slider sends a save per tick; each save is the whole record, so only the newest one waiting
// is worth sending, and never before the one in flight has settled.
const queuedSave = perContext((ctx: PageContext) => latestOnly((record: Preferences) => sendCommittedPreferences(ctx, record)));

export function saveNetworkSettings(ctx: PageContext, bindingKey: string, change: ListeningChange): Promise<void> {
  const copy = ctx.store.latestPreferences();
  const record: Preferences = {
    ...copy,
    network_settings: { ...copy.network_settings, [bindingKey]: { ...networkSettingsFor(copy, bindingKey), ...change } },
  };
  ctx.store.update({ preferences: record });
  return queuedSave(ctx)(record);
}

const volumeQueue = perContext<PageContext, ReturnType<typeof inOrder>>(() => inOrder());

// The copy shows the value at once; the native side stores every value, in slider order.
export function changeParticipantVolume(ctx: PageContext, participantId: string, value: number): Promise<void> {
  const gain = Math.min(2, Math.max(0, value));
  const copy = ctx.store.latestPreferences();
  const volumes = { ...copy.participant_volumes };
  if (gain === 1) delete volumes[participantId];
  else volumes[participantId] = gain;
  ctx.store.update({ preferences: { ...copy, participant_volumes: volumes } });
  return volumeQueue(ctx)(() => ctx.invoke("set_participant_volume", { participantId, gain })).then(
    () => {},
    (failure) => reportError(ctx, failure),
  );
}
