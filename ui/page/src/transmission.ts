import type { PageContext } from "./context";
import type { Network } from "./networks";
import { selectedOrganization } from "./selectors";
import { displayName } from "./service";
import { stateRecovered } from "./stateBanners";
import type { PageState } from "./store";

// `room` is the active network's last reported room state: a room coming back takes no voice.
export function pushToTalkDisabled(active: Network | undefined, microphoneMuted: boolean, microphoneRuns: boolean, room: string | null): boolean {
  return active === undefined || active.tx !== true || microphoneMuted || !microphoneRuns || (room !== null && room !== "CONNECTED");
}

export interface OnAir {
  network: string;
  name: string;
  self: boolean;
}

// Who is on air: the member on the network transmitted to, then every room's speakers in order.
export function onAir(state: PageState): OnAir[] {
  const self: OnAir[] =
    state.transmitting !== null && state.user !== null
      ? [{ network: state.transmitting, name: displayName(selectedOrganization(state), state.user), self: true }]
      : [];
  const speakers = Object.entries(state.voiceStates).flatMap(([network, voice]) =>
    (Array.isArray(voice?.speakers) ? (voice.speakers as unknown[]) : []).map((speaker) => ({ network, name: String(speaker), self: false })),
  );
  return [...self, ...speakers];
}

export function onAirByNetwork(state: PageState): Record<string, string[]> {
  const names: Record<string, string[]> = {};
  for (const { network, name } of onAir(state)) (names[network] ??= []).push(name);
  return names;
}

export async function toggleMicrophone(ctx: PageContext): Promise<void> {
  const { microphoneMuted, deafened } = ctx.store.get();
  await ctx.invoke("mute", { microphone: !microphoneMuted, deafen: deafened });
  // Muting ends any transmission before the native side says so.
  ctx.store.update({ microphoneMuted: !microphoneMuted, transmitting: null });
  if (microphoneMuted) stateRecovered(ctx, "muted");
}

export async function toggleDeafen(ctx: PageContext): Promise<void> {
  const { microphoneMuted, deafened } = ctx.store.get();
  await ctx.invoke("mute", { microphone: microphoneMuted, deafen: !deafened });
  ctx.store.update({ deafened: !deafened });
}
