import type { BusSettings, Preferences as StoredPreferences } from "./generated/protocol";

// The texts the native side reads these as.
export type PttMode = NonNullable<StoredPreferences["mode"]>;
export type MixPolicy = BusSettings["policy"];

export interface OverlayOptions {
  locked: boolean;
  width: number;
  height: number;
  text_scale: number;
  opacity: number;
  x: number;
  y: number;
  background: string;
  show_background: boolean;
  text: string;
  border: string;
  show_border: boolean;
  font: string;
}

export interface Dsp {
  voice_activation_threshold_db: number;
  noise_suppression: boolean;
  automatic_gain: boolean;
  gain: number;
  tx_attenuation: boolean;
  tx_attenuation_db: number;
}

export interface NetworkSettings {
  gain: number;
  pan: number;
  muted: boolean;
  priority: number;
  policy: MixPolicy;
  duck_db: number;
}

export interface Binding {
  device: string;
  device_name?: string | null;
  code: number;
  key_name?: string | null;
  modifiers?: number[];
  modifier_names?: string[];
  shortcut?: string | null;
  action: string;
}

export interface Preferences {
  share_diagnostics: boolean;
  setup_completed: boolean;
  schema_version: number;
  language: string;
  input: string | null;
  output: string | null;
  mode: PttMode;
  voice_activation: boolean;
  open_nubrel_token: string | null;
  network_change_sound: boolean;
  bindings: Binding[];
  network_settings: Record<string, NetworkSettings>;
  participant_volumes: Record<string, number>;
  legacy_config_imported: boolean;
  voice_level_calibrated: boolean;
  radio_broadcast_volume: number;
  active_network: string | null;
  organization: string | null;
  operation: string | null;
  high_contrast: boolean;
  reduced_motion: boolean;
  compact: boolean;
  overlay: string;
  overlay_options: OverlayOptions;
  dsp: Dsp;
}

export const defaultPreferences: Readonly<Preferences> = Object.freeze({
  share_diagnostics: false,
  setup_completed: false,
  schema_version: 1,
  language: "en",
  input: null,
  output: null,
  mode: "HOLD",
  voice_activation: false,
  open_nubrel_token: null,
  network_change_sound: false,
  bindings: [],
  network_settings: {},
  participant_volumes: {},
  legacy_config_imported: true,
  voice_level_calibrated: true,
  radio_broadcast_volume: 1,
  active_network: null,
  organization: null,
  operation: null,
  high_contrast: false,
  reduced_motion: false,
  compact: false,
  overlay: "HIDDEN",
  overlay_options: {
    locked: true,
    width: 380,
    height: 260,
    text_scale: 1,
    opacity: 0.92,
    x: 24,
    y: 24,
    background: "#10181e",
    show_background: true,
    text: "#f3efe4",
    border: "#e5c572",
    show_border: true,
    font: "sans",
  },
  dsp: {
    voice_activation_threshold_db: -50,
    noise_suppression: false,
    automatic_gain: true,
    gain: 1,
    tx_attenuation: false,
    tx_attenuation_db: -12,
  },
});

export const defaultNetworkSettings: Readonly<NetworkSettings> = Object.freeze({
  gain: 1,
  pan: 0,
  muted: false,
  priority: 0,
  policy: "MIX",
  duck_db: -12,
});

export function withoutSelection(record: Preferences): Preferences {
  return { ...record, organization: null, operation: null, active_network: null };
}
