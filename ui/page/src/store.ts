import { Store } from "./observable";
import type { BindingReach } from "./globalShortcuts";
import { defaultPreferences, type Dsp, type Preferences } from "./preferences";
import type { Device, Organization, ServiceObject, User } from "./service";
import type { UpdateProgress, UpdateState } from "./updates";

export type SettingsTab = "audio" | "controls" | "interface" | "overlay" | "updates";

// The action and slot (0 primary, 1 secondary) that the next captured input is bound to.
export interface CaptureTarget {
  action: string;
  slot: number;
}

export interface CaptureLevel {
  dbfs: number;
  active: boolean;
}

export const inactiveCaptureLevel: CaptureLevel = Object.freeze({ dbfs: -100, active: false });

export type ViewId = "communications" | "joined_networks" | "operation" | "radio" | "settings" | "diagnostics";
export type CommunicationsTab = "GENERAL" | "COLLABORATIVE";

export interface PageState {
  preferences: Preferences;
  dspDraft: Dsp;
  dspDirty: boolean;
  user: User | null;
  organizations: Organization[];
  networks: ServiceObject[];
  operations: ServiceObject[];
  station: ServiceObject | null;
  controlState: string;
  voiceStates: Record<string, ServiceObject>;
  transmitting: string | null;
  view: ViewId;
  onboarding: boolean;
  errorCode: string;
  busy: boolean;
  invitation: string;
  communicationsTab: CommunicationsTab;
  microphoneMuted: boolean;
  deafened: boolean;
  devices: Device[];
  diagnostics: ServiceObject | null;
  diagnosticsFailed: boolean;
  settingsNetworkId: string | null;
  membersNetworkId: string | null;
  microphoneTest: boolean;
  connectionQuality: number;
  updateVersion: string | null;
  updateState: UpdateState;
  updateProgress: UpdateProgress | null;
  versionTooOld: boolean;
  windowMaximized: boolean;
  failedLogo: string | null;
  settingsTab: SettingsTab;
  settingsSaved: boolean;
  captureLevel: CaptureLevel;
  bindingCapture: CaptureTarget | null;
  globalShortcuts: BindingReach[];
  overlayOrganization: string;
  overlayLocalUser: string;
}

export const initialPageState: PageState = {
  preferences: defaultPreferences,
  dspDraft: defaultPreferences.dsp,
  dspDirty: false,
  user: null,
  organizations: [],
  networks: [],
  operations: [],
  station: null,
  controlState: "OFFLINE",
  voiceStates: {},
  transmitting: null,
  view: "communications",
  onboarding: false,
  errorCode: "",
  busy: false,
  invitation: "",
  communicationsTab: "GENERAL",
  microphoneMuted: false,
  deafened: false,
  devices: [],
  diagnostics: null,
  diagnosticsFailed: false,
  settingsNetworkId: null,
  membersNetworkId: null,
  microphoneTest: false,
  connectionQuality: 1,
  updateVersion: null,
  updateState: "idle",
  updateProgress: null,
  versionTooOld: false,
  windowMaximized: false,
  failedLogo: null,
  settingsTab: "audio",
  settingsSaved: false,
  captureLevel: inactiveCaptureLevel,
  bindingCapture: null,
  globalShortcuts: [],
  overlayOrganization: "Organisation",
  overlayLocalUser: "",
};

// The root state of the page.
export class PageStore extends Store<PageState> {
  constructor(initial: PageState = initialPageState) {
    super(initial);
  }

  latestPreferences = (): Preferences => this.get().preferences;
}
