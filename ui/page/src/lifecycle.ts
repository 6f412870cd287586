import { loadAccount, loadOrganization, showSignInAddress } from "./account";
import { onBindingCaptured } from "./bindingCapture";
import type { CapturedInput } from "./bindings";
import { subscribe, windowResizedEvent, type Release } from "./bridge";
import { adoptPreferences, reportError, savePreferences, type PageContext } from "./context";
import { adoptGlobalShortcuts, loadGlobalShortcuts } from "./globalShortcuts";
import { errorCodeOf } from "./errors";
import { holdWhileListeningChanges } from "./listening";
import type { Preferences } from "./preferences";
import { roomsDown } from "./selectors";
import type { Device, ServiceObject } from "./service";
import { stateRecovered } from "./stateBanners";
import { onUpdateProgress, startupUpdateCheck } from "./updateFlow";
import type { UpdateProgress } from "./updates";
import { refreshMaximized } from "./windowActions";

export const connectionQualityMs = 2000;
export const audioDevicesMs = 5000;
export const organizationRefreshMs = 10000;

export async function accountChain(ctx: PageContext): Promise<void> {
  try {
    const record = await ctx.invoke<Preferences>("preferences");
    ctx.store.update({ preferences: record, dspDraft: record.dsp });
    await loadDevices(ctx);
    await loadAccount(ctx);
  } catch (failure) {
    // Not being signed in is the normal state at start.
    if (!errorCodeOf(failure).includes("session")) reportError(ctx, failure);
  }
}

// A machine without sound devices still reaches its account.
async function loadDevices(ctx: PageContext): Promise<void> {
  try {
    ctx.store.update({ devices: await ctx.invoke<Device[]>("audio_devices") });
  } catch (failure) {
    reportError(ctx, failure);
  }
}

export function registerEvents(ctx: PageContext): Release[] {
  const { store } = ctx;
  return [
    subscribe<boolean>("minimum-version", (tooOld) => store.update({ versionTooOld: tooOld === true })),
    subscribe<Preferences>("preferences-updated", (record) => {
      if (!holdWhileListeningChanges(ctx, record)) adoptPreferences(ctx, record);
    }),
    subscribe<string>("update-available", (version) => store.update({ updateVersion: version, updateState: "available" })),
    subscribe<UpdateProgress>("update-progress", (progress) => onUpdateProgress(ctx, progress)),
    subscribe<string>("control-state", (state) => store.update({ controlState: state })),
    subscribe<{ organization_id?: string; code?: string }>("organization-access-denied", (payload) => {
      store.update((state) => ({
        organizations: state.organizations.filter((entry) => entry.id !== payload?.organization_id),
        networks: [],
        operations: [],
        voiceStates: {},
        station: null,
        transmitting: null,
        controlState: "OFFLINE",
      }));
      reportError(ctx, payload?.code ?? "");
    }),
    subscribe<ServiceObject[]>("networks-updated", (networks) => store.update({ networks: Array.isArray(networks) ? networks : [] })),
    subscribe<string | null>("ptt-state", (network) => store.update({ transmitting: network ?? null })),
    subscribe<ServiceObject>("voice-state", (payload) => {
      const id = String(payload?.network_id ?? "");
      store.update((state) => ({ voiceStates: { ...state.voiceStates, [id]: payload } }));
      if (payload?.state === "CONNECTED" && !roomsDown(store.get())) stateRecovered(ctx, "voice");
    }),
    subscribe<string>("voice-error", (code) => reportError(ctx, code)),
    subscribe<ServiceObject>("radio-state", (station) => store.update({ station })),
    subscribe<string>("radio-error", (code) => reportError(ctx, code)),
    subscribe<string | null>("active-network", (network) =>
      store.update((state) => ({ preferences: { ...state.preferences, active_network: network ?? null } })),
    ),
    subscribe("input-disconnected", () => reportError(ctx, "input_disconnected")),
    subscribe<CapturedInput>("binding-captured", (captured) => onBindingCaptured(ctx, captured)),
    subscribe<{ url?: unknown }>("sign-in-address", (payload) => showSignInAddress(ctx, payload)),
    subscribe("session-not-kept", () => store.update({ sessionNotKept: true })),
    subscribe("global-shortcuts-updated", (reaches) => adoptGlobalShortcuts(ctx, reaches)),
  ];
}

export function followMaximized(ctx: PageContext): Release {
  const follow = () => refreshMaximized(ctx).catch(() => {});
  follow();
  return subscribe(windowResizedEvent, follow);
}

export function repeat(task: () => void, periodMs: number, runAtOnce: boolean): Release {
  if (runAtOnce) task();
  const timer = setInterval(task, periodMs);
  return () => clearInterval(timer);
}

// Runs the task at once and again `delayMs` after each run has settled, so a slow answer
// stretches the period instead of piling up requests.
export function repeatAfterSettled(task: () => Promise<unknown>, delayMs: number): Release {
  let stopped = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const run = () => {
    task()
      .catch(() => {})
      .finally(() => {
        if (!stopped) timer = setTimeout(run, delayMs);
      });
  };
  run();
  return () => {
    stopped = true;
    clearTimeout(timer);
  };
}

// Runs `start` while the window is on screen and releases what it started when the window hides:
// a hidden or minimised window shows nothing, so its polls would wake both processes for nothing.
export function whileVisible(start: () => Release): Release {
  let running: Release | undefined;
  const follow = () => {
    if (document.visibilityState === "visible") {
      running ??= start();
    } else {
      running?.();
      running = undefined;
    }
  };
  follow();
  document.addEventListener("visibilitychange", follow);
  return () => {
    document.removeEventListener("visibilitychange", follow);
    running?.();
    running = undefined;
  };
}

// Each answer is a fresh measurement of the rooms, so the next ask waits for it.
export function pollConnectionQuality(ctx: PageContext): Release {
  return whileVisible(() =>
    repeatAfterSettled(
      () =>
        ctx.invoke<number>("connection_quality").then((quality) => {
          if (typeof quality === "number" && Number.isFinite(quality)) {
            ctx.store.update({ connectionQuality: Math.min(3, Math.max(1, quality)) });
          }
        }),
      connectionQualityMs,
    ),
  );
}

export function pollAudioDevices(ctx: PageContext): Release {
  return repeat(
    () => {
      ctx
        .invoke<Device[]>("audio_devices")
        .then((devices) => ctx.store.update({ devices }))
        .catch((failure) => reportError(ctx, failure));
    },
    audioDevicesMs,
    true,
  );
}

export async function refreshOrganization(ctx: PageContext): Promise<void> {
  const organization = ctx.store.latestPreferences().organization;
  if (!organization) return;
  try {
    await loadOrganization(ctx, organization);
  } catch (failure) {
    const code = errorCodeOf(failure);
    if (code.includes("client_access_required") || code.includes("subscription_required")) {
      ctx.store.update({ controlState: "OFFLINE" });
      reportError(ctx, failure);
    } else {
      ctx.store.update({ controlState: "DEGRADED" });
    }
  }
}

export function keepActiveNetworkJoined(ctx: PageContext): void {
  const { preferences, networks } = ctx.store.get();
  const active = preferences.active_network;
  // Before the first network list arrives there is nothing to check against.
  if (!active || networks.length === 0) return;
  if (networks.some((network) => network.id === active && network.joined === true)) return;
  savePreferences(ctx, { ...preferences, active_network: null }).catch(() => {});
}

// A press held with the on-screen button ends when the window loses focus.
export function releaseOnFocusLoss(ctx: PageContext): Release {
  const onBlur = () => {
    if (ctx.store.latestPreferences().mode === "HOLD") ctx.invoke("ptt", { pressed: false }).catch(() => {});
  };
  window.addEventListener("blur", onBlur);
  return () => window.removeEventListener("blur", onBlur);
}

// Runs for the page's whole life.
export function startMainPage(ctx: PageContext): void {
  void startupUpdateCheck(ctx);
  void accountChain(ctx);
  registerEvents(ctx);
  void loadGlobalShortcuts(ctx);
  followMaximized(ctx);
  pollConnectionQuality(ctx);
  releaseOnFocusLoss(ctx);
}
