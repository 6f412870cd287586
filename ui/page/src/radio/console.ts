import type { CommandCall, Invoke } from "../bridge";
import { Store, type Patch } from "../observable";
import { clamp, dbFloor, finiteOr } from "./format";
import { GainQueue } from "./gainQueue";
import { advanceOf, runStart, withItemAdded, withItemMoved, withItemRemoved, type PlaylistRun } from "./playlists";
import {
  currentMedia,
  emptyLibrary,
  libraryOf,
  listOf,
  playlistById,
  type RadioLibrary,
  type RadioMedia,
  type RadioPlaylist,
  type RadioRegisseur,
  type RadioTransfer,
  type Station,
} from "./records";
import type { TransferDialog } from "./transfers";
import {
  acceptsEnd,
  acceptsProgress,
  storedVolumeOf,
  volumeForDb,
  type MediaEndedEvent,
  type Progress,
  type ProgressEvent,
} from "./transport";
import { initialYoutube, type YoutubeState } from "./youtubeState";

export const meterHoldMs = 350;
export const transferPollMs = 5000;

// What the console needs of the page around it.
export interface ConsoleHost {
  invoke: Invoke;
  onError: (failure: unknown) => void;
  // Re-reads the station of the selected organisation.
  refresh: () => Promise<void>;
  setBroadcastVolume: (volume: number) => Promise<unknown>;
}

export interface Meter {
  rms: number;
  peak: number;
}

export interface TxLevelEvent {
  media_id?: string;
  rms_dbfs?: number;
  peak_dbfs?: number;
}

export const silentMeter: Meter = Object.freeze({ rms: dbFloor, peak: dbFloor });

export interface ConsoleState {
  library: RadioLibrary;
  regisseurs: RadioRegisseur[];
  transfers: RadioTransfer[];
  recipient: string | null;
  playlistName: string;
  targetPlaylist: string | null;
  expanded: Record<string, boolean>;
  run: PlaylistRun | null;
  busy: boolean;
  localVolume: number;
  progress: Progress | null;
  seekDraft: number | null;
  pendingSeek: number | null;
  meter: Meter;
  compact: boolean;
  youtube: YoutubeState;
  transfer: TransferDialog | null;
}

function meterLevel(value: unknown): number {
  return clamp(finiteOr(value, dbFloor), dbFloor, 0);
}

// The radio view's memory: it lives while the view is open and is dropped with it.
export class RadioConsole {
  readonly store: Store<ConsoleState>;
  private host: ConsoleHost;
  private station: Station | null = null;
  private readonly gains = new GainQueue();
  private meterTimer: ReturnType<typeof setTimeout> | undefined;
  private opened = false;

  constructor(host: ConsoleHost, storedVolume: unknown) {
    this.host = host;
    this.store = new Store<ConsoleState>({
      library: emptyLibrary,
      regisseurs: [],
      transfers: [],
      recipient: null,
      playlistName: "",
      targetPlaylist: null,
      expanded: {},
      run: null,
      busy: false,
      localVolume: storedVolumeOf(storedVolume),
      progress: null,
      seekDraft: null,
      pendingSeek: null,
      meter: silentMeter,
      compact: false,
      youtube: initialYoutube,
      transfer: null,
    });
  }

  get state(): ConsoleState {
    return this.store.get();
  }

  update(patch: Patch<ConsoleState>): void {
    this.store.update(patch);
  }

  setHost(host: ConsoleHost): void {
    this.host = host;
  }

  // Event handlers read the station through here, so they always see the newest one.
  followStation(station: Station | null): void {
    const previous = this.station;
    this.station = station;
    if (previous?.id !== station?.id || previous?.revision !== station?.revision) {
      this.update({ pendingSeek: null, seekDraft: null });
    }
  }

  currentStation(): Station | null {
    return this.station;
  }

  adoptStoredVolume(value: unknown): void {
    this.update({ localVolume: storedVolumeOf(value) });
  }

  invoke<T = unknown>(...call: CommandCall): Promise<T> {
    return this.host.invoke<T>(...call);
  }

  refreshStation(): Promise<void> {
    return this.host.refresh();
  }

  // Results that arrive after the view closed are not shown.
  report(failure: unknown): void {
    if (this.opened) this.host.onError(failure);
  }

  open(): () => void {
    this.opened = true;
    this.reload().catch((failure) => this.report(failure));
    const poll = setInterval(() => this.pollTransfers(), transferPollMs);
    return () => {
      this.opened = false;
      clearInterval(poll);
      clearTimeout(this.meterTimer);
    };
  }

  async reload(): Promise<void> {
    const [library, regisseurs, transfers] = await Promise.all([
      this.invoke("radio_library"),
      this.invoke("radio_regisseurs"),
      this.invoke("radio_incoming_transfers"),
    ]);
    const read = this.withChosenGains(libraryOf(library));
    this.update((state) => ({
      library: read,
      regisseurs: listOf<RadioRegisseur>(regisseurs),
      transfers: listOf<RadioTransfer>(transfers),
      // Adding to a playlist that is gone would create a nameless one.
      targetPlaylist: playlistById(read, state.targetPlaylist) ? state.targetPlaylist : null,
    }));
  }

  // A gain still on its way keeps its slider where the user left it.
  private withChosenGains(library: RadioLibrary): RadioLibrary {
    const media = library.media.map((entry) => {
      const chosen = this.gains.pendingGain(entry.id);
      return chosen === undefined ? entry : { ...entry, gain_db: chosen };
    });
    return { ...library, media };
  }

  private pollTransfers(): void {
    this.invoke("radio_incoming_transfers").then(
      (transfers) => this.update({ transfers: listOf<RadioTransfer>(transfers) }),
      () => {},
    );
  }

  // One action at a time: the station and the lists are re-read after each.
  async act(action: () => Promise<unknown>): Promise<void> {
    this.update({ busy: true });
    try {
      await action();
      await this.refreshStation();
      await this.reload();
    } catch (failure) {
      this.report(failure);
    } finally {
      this.update({ busy: false });
    }
  }

  refreshAll(): Promise<void> {
    return this.act(async () => {});
  }

  pause(): Promise<void> {
    return this.act(() => this.invoke("radio_pause"));
  }

  play(): Promise<void> {
    return this.act(async () => {
      const station = this.station;
      if (station?.playback_state === "PAUSED") {
        await this.invoke("radio_resume");
        return;
      }
      const media = currentMedia(station, this.state.library);
      if (!media) throw new Error("radio_media_not_found");
      await this.invoke("radio_play", { mediaId: media.id });
    });
  }

  takeControl(): Promise<void> {
    return this.act(async () => {
      this.update({ run: null });
      await this.invoke("radio_takeover");
    });
  }

  returnToAutomatic(): Promise<void> {
    return this.act(async () => {
      this.update({ run: null });
      await this.invoke("radio_return_auto");
    });
  }

  seekChange(positionMs: number): void {
    this.update({ seekDraft: positionMs, pendingSeek: positionMs });
  }

  // One request per gesture; the draft holds the slider until the station has been re-read.
  seekEnd(): void {
    const pending = this.state.pendingSeek;
    if (pending === null) return;
    this.update({ pendingSeek: null });
    void this.act(() => this.invoke("radio_seek", { positionMs: Math.round(pending) })).then(() => this.update({ seekDraft: null }));
  }

  volumeChange(db: number): void {
    const volume = volumeForDb(db, this.station);
    this.update({ localVolume: volume });
    this.host.setBroadcastVolume(volume).catch((failure) => this.report(failure));
  }

  onProgress(event: ProgressEvent): void {
    const station = this.station;
    if (!acceptsProgress(station, this.state.library, event)) return;
    this.update({ progress: { stationId: station?.id, revision: event.revision, positionMs: Number(event.position_ms) } });
  }

  onTxLevel(event: TxLevelEvent): void {
    this.update({ meter: { rms: meterLevel(event?.rms_dbfs), peak: meterLevel(event?.peak_dbfs) } });
    clearTimeout(this.meterTimer);
    this.meterTimer = setTimeout(() => this.update({ meter: silentMeter }), meterHoldMs);
  }

  // Playlists advance here, not on the native side; the advance runs beside any action.
  async onMediaEnded(event: MediaEndedEvent): Promise<void> {
    if (!acceptsEnd(this.station, event)) return;
    const advance = advanceOf(this.state.run, this.state.library, event.media_id);
    if (advance.kind === "stay") return;
    if (advance.kind === "end") {
      this.update({ run: null });
      return;
    }
    this.update({ run: advance.run });
    try {
      await this.invoke("radio_play", { mediaId: advance.mediaId });
      await this.refreshStation();
    } catch (failure) {
      this.update((state) => (state.run === advance.run ? { run: null } : {}));
      this.report(failure);
    }
  }

  changeGain(media: RadioMedia, value: number): void {
    const gain = clamp(finiteOr(value, 0), -12, 12);
    this.update((state) => ({
      library: { ...state.library, media: state.library.media.map((entry) => (entry.id === media.id ? { ...entry, gain_db: gain } : entry)) },
    }));
    this.gains
      .send(media.id, gain, () => this.invoke("radio_set_media_gain", { id: media.id, gainDb: gain }))
      .catch((failure) => {
        this.report(failure);
        this.reload().catch((reloadFailure) => this.report(reloadFailure));
      });
  }

  // A media always starts with the last gain chosen for it.
  private async startMedia(mediaId: string): Promise<void> {
    await this.gains.settled(mediaId);
    await this.invoke("radio_play", { mediaId });
  }

  playNow(media: RadioMedia): Promise<void> {
    return this.act(async () => {
      this.update({ run: null, progress: null });
      await this.startMedia(media.id);
    });
  }

  playPlaylist(playlist: RadioPlaylist, index: number): Promise<void> {
    return this.act(async () => {
      const run = runStart(playlist, index, this.state.library);
      this.update({ run, progress: null });
      await this.startMedia(playlist.items[index]);
    });
  }

  createPlaylist(): Promise<void> {
    const name = this.state.playlistName.trim();
    if (name === "") return Promise.resolve();
    return this.act(async () => {
      const saved = await this.invoke<RadioPlaylist>("radio_save_playlist", { id: null, name, items: [], repeat: false });
      this.update((state) => ({ playlistName: "", targetPlaylist: saved.id, expanded: { ...state.expanded, [saved.id]: true } }));
    });
  }

  private savePlaylist(playlist: RadioPlaylist, change: Partial<Pick<RadioPlaylist, "items" | "repeat">>): Promise<void> {
    const saved = { ...playlist, ...change };
    return this.act(() => this.invoke("radio_save_playlist", { id: saved.id, name: saved.name, items: saved.items, repeat: saved.repeat }));
  }

  addToPlaylist(media: RadioMedia): Promise<void> {
    const target = playlistById(this.state.library, this.state.targetPlaylist);
    if (!target) return Promise.resolve();
    return this.savePlaylist(target, { items: withItemAdded(target.items, media.id) });
  }

  moveItem(playlist: RadioPlaylist, index: number, delta: -1 | 1): Promise<void> {
    const items = withItemMoved(playlist.items, index, delta);
    return items ? this.savePlaylist(playlist, { items }) : Promise.resolve();
  }

  removeItem(playlist: RadioPlaylist, index: number): Promise<void> {
    return this.savePlaylist(playlist, { items: withItemRemoved(playlist.items, index) });
  }

  setRepeat(playlist: RadioPlaylist, repeat: boolean): Promise<void> {
    return this.savePlaylist(playlist, { repeat });
  }

  deletePlaylist(playlist: RadioPlaylist): Promise<void> {
    return this.act(async () => {
      if (this.state.run?.playlistId === playlist.id) this.update({ run: null });
      await this.invoke("radio_delete_playlist", { id: playlist.id });
    });
  }

  toggleExpanded(playlist: RadioPlaylist): void {
    this.update((state) => ({ expanded: { ...state.expanded, [playlist.id]: !state.expanded[playlist.id] } }));
  }

  importFile(): Promise<void> {
    return this.act(async () => {
      const path = await this.invoke<string | null>("radio_choose_file");
      if (typeof path === "string" && path !== "") await this.invoke("radio_import_file", { path });
    });
  }

  removeMedia(media: RadioMedia): Promise<void> {
    return this.act(() => this.invoke("radio_remove_media", { id: media.id }));
  }
}
