import type { RadioConsole } from "./console";
import { listOf, type RadioMedia, type RadioPlaylist } from "./records";
import {
  entryKey,
  looksLikePlaylist,
  mergeEntry,
  preloadedItems,
  type AnalysisEvent,
  type EntryState,
  type ToolProgressEvent,
  type YoutubeEntry,
  type YoutubeMetadata,
} from "./youtube";
import type { YoutubeState } from "./youtubeState";

// The import has its own batch flag and leaves the console's busy flag alone.

function patch(radio: RadioConsole, change: Partial<YoutubeState> | ((youtube: YoutubeState) => Partial<YoutubeState>)): void {
  radio.update((state) => ({ youtube: { ...state.youtube, ...(typeof change === "function" ? change(state.youtube) : change) } }));
}

const youtubeOf = (radio: RadioConsole) => radio.state.youtube;

export function setAddress(radio: RadioConsole, address: string): void {
  patch(radio, { address, metadata: null });
}

export async function analyze(radio: RadioConsole): Promise<void> {
  const { address, analysing, batchRunning } = youtubeOf(radio);
  const url = address.trim();
  if (url === "" || analysing || batchRunning) return;
  const analysisId = crypto.randomUUID();
  const current = () => youtubeOf(radio).analysisId === analysisId;
  patch(radio, {
    analysisId,
    analysing: true,
    dialogDismissed: false,
    metadata: null,
    entries: [],
    entryStates: {},
    preloaded: {},
    savedPlaylistId: null,
    playlistTitle: "",
    dialogOpen: looksLikePlaylist(url),
  });
  try {
    const metadata = await radio.invoke<YoutubeMetadata>("radio_youtube_metadata", { url, analysisId });
    if (current()) {
      patch(radio, (youtube) => ({
        metadata,
        entries: listOf<YoutubeEntry>(metadata?.entries),
        playlistTitle: typeof metadata?.title === "string" ? metadata.title : "",
        dialogOpen: metadata?.is_playlist === true && !youtube.dialogDismissed,
      }));
    }
  } catch (failure) {
    if (current()) {
      patch(radio, { dialogOpen: false });
      radio.report(failure);
    }
  } finally {
    if (current()) patch(radio, { analysing: false, analysisId: null });
  }
}

export function onAnalysisProgress(radio: RadioConsole, event: AnalysisEvent): void {
  const { analysisId } = youtubeOf(radio);
  if (analysisId === null || event?.analysis_id !== analysisId || event.is_playlist !== true) return;
  patch(radio, (youtube) => ({
    dialogOpen: youtube.dialogOpen || !youtube.dialogDismissed,
    playlistTitle: event.playlist_title ? event.playlist_title : youtube.playlistTitle,
    entries: event.entry ? mergeEntry(youtube.entries, event.entry) : youtube.entries,
  }));
}

export function onToolProgress(radio: RadioConsole, event: ToolProgressEvent): void {
  const bytes = typeof event?.bytes === "number" ? event.bytes : 0;
  const total = typeof event?.total === "number" ? event.total : null;
  patch(radio, { toolDownload: event?.done === true ? null : { bytes, total } });
}

function setEntryState(radio: RadioConsole, key: string, state: EntryState): void {
  patch(radio, (youtube) => ({ entryStates: { ...youtube.entryStates, [key]: state } }));
}

// Never fails: a failed entry is marked and reported, and a batch goes on.
async function downloadEntryStep(radio: RadioConsole, entry: YoutubeEntry): Promise<void> {
  const key = entryKey(entry);
  if (!entry.url || key in youtubeOf(radio).preloaded) return;
  setEntryState(radio, key, "loading");
  try {
    const media = listOf<RadioMedia>(await radio.invoke("radio_youtube_download", { url: entry.url }));
    if (media.length === 0) throw new Error("youtube_download_failed");
    patch(radio, (youtube) => ({
      preloaded: { ...youtube.preloaded, [key]: media.map((item) => item.id) },
      entryStates: { ...youtube.entryStates, [key]: "done" },
    }));
  } catch (failure) {
    setEntryState(radio, key, "error");
    radio.report(failure);
  }
}

async function inBatch(radio: RadioConsole, work: () => Promise<void>): Promise<void> {
  patch(radio, { batchRunning: true });
  try {
    await work();
    await radio.reload();
  } catch (failure) {
    radio.report(failure);
  } finally {
    patch(radio, { batchRunning: false });
  }
}

export function downloadEntry(radio: RadioConsole, entry: YoutubeEntry): Promise<void> {
  if (youtubeOf(radio).batchRunning) return Promise.resolve();
  return inBatch(radio, () => downloadEntryStep(radio, entry));
}

// A playlist's entries download one after another and are saved as one library playlist; a
// second run in the same analysis updates that playlist.
async function downloadPlaylist(radio: RadioConsole): Promise<void> {
  for (const entry of youtubeOf(radio).entries) await downloadEntryStep(radio, entry);
  const { entries, preloaded, savedPlaylistId, metadata } = youtubeOf(radio);
  const items = preloadedItems(entries, preloaded);
  if (items.length === 0) return;
  const saved = await radio.invoke<RadioPlaylist>("radio_save_playlist", {
    id: savedPlaylistId,
    name: String(metadata?.title ?? ""),
    items,
    repeat: false,
  });
  patch(radio, { savedPlaylistId: saved.id });
}

async function downloadSingle(radio: RadioConsole): Promise<void> {
  await radio.invoke("radio_youtube_download", { url: youtubeOf(radio).address.trim() });
  patch(radio, { address: "", metadata: null });
}

export function downloadAll(radio: RadioConsole): Promise<void> {
  const { batchRunning, analysing, metadata } = youtubeOf(radio);
  if (batchRunning || analysing) return Promise.resolve();
  return inBatch(radio, () => (metadata?.is_playlist === true ? downloadPlaylist(radio) : downloadSingle(radio)));
}

// "Preload" in the preview: a playlist opens its dialog again, a single video downloads.
export function preload(radio: RadioConsole): Promise<void> {
  if (youtubeOf(radio).metadata?.is_playlist === true) {
    patch(radio, { dialogOpen: true, dialogDismissed: false });
    return Promise.resolve();
  }
  return downloadAll(radio);
}

export function closeDialog(radio: RadioConsole): void {
  patch(radio, { dialogOpen: false, dialogDismissed: true });
}
