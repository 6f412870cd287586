import type { PageContext } from "./context";
import type { PageState } from "./store";

export type BannerCause = "voice" | "microphone" | "muted";

// Banners that report a state rather than a failed step, by that state: each goes when its state
// is back to normal. A refused press ("tx_denied") or a failed request stays until dismissed.
const causes: Record<string, BannerCause> = {
  voice_connection_failed: "voice",
  room_not_connected: "voice",
  audio_device_unavailable: "microphone",
  microphone_unavailable: "microphone",
  microphone_muted: "muted",
};

export function stateRecovered(ctx: PageContext, cause: BannerCause): void {
  ctx.store.update((state: PageState) => (causes[state.errorCode] === cause ? { errorCode: "" } : {}));
}
