import { clamp, dbFloor, finiteOr, toDb } from "./format";
import { currentMedia, mediaById, type RadioLibrary, type Station } from "./records";

// The last accepted "radio-progress", tied to the station and revision it belongs to.
export interface Progress {
  stationId: unknown;
  revision: unknown;
  positionMs: number;
}

export interface ProgressEvent {
  media_id?: string;
  revision?: unknown;
  position_ms?: number;
}

export interface MediaEndedEvent {
  media_id?: string;
  sha256?: string;
  revision?: unknown;
}

export function durationOf(station: Station | null): number {
  return finiteOr(station?.current_duration_ms, 0);
}

// The position moves only with accepted progress and re-read stations, never on a local clock.
export function shownPosition(station: Station | null, progress: Progress | null, seekDraft: number | null): number {
  const current = progress !== null && progress.stationId === station?.id && progress.revision === station?.revision;
  const base = current ? progress.positionMs : finiteOr(station?.current_position_ms, 0);
  return clamp(seekDraft ?? base, 0, durationOf(station));
}

// This client's own broadcast of the state it last read.
function broadcastingRevision(station: Station | null, revision: unknown): boolean {
  return station?.source_is_me === true && station.playback_state === "PLAYING" && station.revision === revision;
}

export function acceptsProgress(station: Station | null, library: RadioLibrary, event: ProgressEvent): boolean {
  if (!broadcastingRevision(station, event?.revision)) return false;
  const media = mediaById(library, String(event.media_id ?? ""));
  return media !== undefined && media.sha256 === station?.current_media_hash && typeof event.position_ms === "number";
}

export function acceptsEnd(station: Station | null, event: MediaEndedEvent): boolean {
  return broadcastingRevision(station, event?.revision);
}

export interface Transport {
  pauseShown: boolean;
  playEnabled: boolean;
  takeControlShown: boolean;
  returnAutoShown: boolean;
  seekEnabled: boolean;
}

// The service refuses what an operator may not do; these rules only follow the station.
export function transportOf(station: Station, library: RadioLibrary, busy: boolean): Transport {
  const automation = station.source_kind === "AUTOMATION";
  const state = station.playback_state;
  const mediaKnown = currentMedia(station, library) !== undefined;
  const automationEnabled = station.automation_enabled === true;
  return {
    pauseShown: state === "PLAYING" && station.source_kind === "REGISSEUR",
    playEnabled: !busy && mediaKnown && !automation,
    takeControlShown: automationEnabled && station.automation_suspended !== true,
    returnAutoShown: automationEnabled && station.automation_suspended === true,
    seekEnabled:
      !busy &&
      durationOf(station) > 0 &&
      state !== "STOPPED" &&
      (automation || (mediaKnown && (station.source_is_me === true || state === "PAUSED"))),
  };
}

// A station without a numeric limit is held to unity gain.
export function stationLimit(station: Station | null): number {
  return clamp(finiteOr(station?.max_volume, 1), 0, 2);
}

export function storedVolumeOf(value: unknown): number {
  return clamp(finiteOr(value, 1), 0, 2);
}

export interface VolumeSlider {
  min: number;
  max: number;
  value: number;
  effective: number;
  enabled: boolean;
}

export function volumeSlider(station: Station | null, localVolume: number): VolumeSlider {
  const limit = stationLimit(station);
  const effective = Math.min(localVolume, limit);
  return { min: dbFloor, max: toDb(limit), value: toDb(effective), effective, enabled: limit > 0 };
}

export function volumeForDb(db: number, station: Station | null): number {
  const limit = stationLimit(station);
  const x = clamp(db, dbFloor, toDb(limit));
  const volume = x <= dbFloor ? 0 : 10 ** (x / 20);
  return Math.min(limit, volume);
}
