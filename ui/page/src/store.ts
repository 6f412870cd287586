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
export type SignInVia = "discord" | "invitation";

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
  // An organisation is being entered and has not answered yet.
  organizationLoading: boolean;
  // Which button started the sign-in that runs, and the address to open when no browser could.
  signingIn: SignInVia | null;
  signInAddress: string | null;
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
  // No keyring keeps the session: it ends when the client closes.
  sessionNotKept: boolean;
  windowMaximized: boolean;
  failedLogo: string | null;
  settingsTab: SettingsTab;
  settingsSaved: boolean;
  bindingCapture: CaptureTarget | null;
  globalShortcuts: BindingReach[];
  overlayOrganization: string;
  overlayLocalUser: string;
  // Who is in each network's room, by network id.
  overlayRoomMembers: Record<string, number>;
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
  organizationLoading: false,
  signingIn: null,
  signInAddress: null,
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
  sessionNotKept: false,
  windowMaximized: false,
  failedLogo: null,
  settingsTab: "audio",
  settingsSaved: false,
  bindingCapture: null,
  globalShortcuts: [],
  overlayOrganization: "Organisation",
  overlayLocalUser: "",
  overlayRoomMembers: {},
};

// The root state of the page. The microphone's level changes with every frame drawn, so it has a
// store of its own: only the meters follow it.
export class PageStore extends Store<PageState> {
  readonly meter = new Store<CaptureLevel>(inactiveCaptureLevel);

  constructor(initial: PageState = initialPageState) {
    super(initial);
  }

  latestPreferences = (): Preferences => this.get().preferences;
}
