import type { EntryState, YoutubeEntry, YoutubeMetadata } from "./youtube";

export interface YoutubeState {
  address: string;
  // The analysis whose answers and events count; none once it has ended.
  analysisId: string | null;
  analysing: boolean;
  metadata: YoutubeMetadata | null;
  playlistTitle: string;
  entries: YoutubeEntry[];
  entryStates: Record<string, EntryState>;
  // Entry key -> the library media its download produced.
  preloaded: Record<string, string[]>;
  savedPlaylistId: string | null;
  dialogOpen: boolean;
  dialogDismissed: boolean;
  batchRunning: boolean;
  // The download of the yt-dlp program, while one runs.
  toolDownload: { bytes: number; total: number | null } | null;
}

export const initialYoutube: YoutubeState = Object.freeze({
  address: "",
  analysisId: null,
  analysing: false,
  metadata: null,
  playlistTitle: "",
  entries: [],
  entryStates: {},
  preloaded: {},
  savedPlaylistId: null,
  dialogOpen: false,
  dialogDismissed: false,
  batchRunning: false,
  toolDownload: null,
});
