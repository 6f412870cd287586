export interface YoutubeEntry {
  id?: string | null;
  url?: string | null;
  title?: string | null;
  duration_ms?: number | null;
  thumbnail_url?: string | null;
  index?: number | null;
}

export interface YoutubeMetadata {
  title?: string | null;
  duration_ms?: number | null;
  thumbnail_url?: string | null;
  extractor?: string | null;
  is_playlist?: boolean;
  entry_count?: number | null;
  entries?: YoutubeEntry[];
}

export interface AnalysisEvent {
  analysis_id?: string;
  playlist_title?: string | null;
  entry_count?: number | null;
  is_playlist?: boolean;
  entry?: YoutubeEntry;
}

export interface ToolProgressEvent {
  bytes?: number;
  total?: number | null;
  done?: boolean;
}

export type EntryState = "loading" | "done" | "error";

export function entryKey(entry: YoutubeEntry): string {
  return `${entry.index ?? ""}:${entry.id ?? ""}`;
}

// The number shown in a row: the entry's own index, else its place in the list.
export function entryNumber(entry: YoutubeEntry, position: number): number {
  return typeof entry.index === "number" && entry.index !== 0 ? entry.index : position + 1;
}

// Only decides whether the dialog opens before the analysis answers.
export function looksLikePlaylist(address: string): boolean {
  try {
    return new URL(address).searchParams.has("list");
  } catch {
    return false;
  }
}

// Entries arrive in any order while yt-dlp works: a later report of the same video (by id, or
// by index) replaces the earlier one.
export function mergeEntry(entries: YoutubeEntry[], entry: YoutubeEntry): YoutubeEntry[] {
  const id = entry.id ?? "";
  const index = typeof entry.index === "number" ? entry.index : undefined;
  const at = entries.findIndex((listed) => (id !== "" && listed.id === id) || (index !== undefined && listed.index === index));
  if (at < 0) return [...entries, entry];
  return entries.map((listed, position) => (position === at ? entry : listed));
}

// The media of every preloaded entry, in list order.
export function preloadedItems(entries: YoutubeEntry[], preloaded: Record<string, string[]>): string[] {
  return entries.flatMap((entry) => preloaded[entryKey(entry)] ?? []);
}

export function downloadableLeft(entries: YoutubeEntry[], states: Record<string, EntryState>): boolean {
  return entries.some((entry) => Boolean(entry.url) && states[entryKey(entry)] !== "done");
}
