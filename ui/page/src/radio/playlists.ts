import { mediaById, playlistById, type RadioLibrary, type RadioPlaylist } from "./records";

// The playlist this console plays through; the repeat flag is the one taken at the start.
export interface PlaylistRun {
  playlistId: string;
  index: number;
  repeat: boolean;
}

// A media appears once through the add button; adding it again saves the list unchanged.
export function withItemAdded(items: string[], mediaId: string): string[] {
  return items.includes(mediaId) ? items : [...items, mediaId];
}

// The item swaps with its neighbour; null when that would move it past either end.
export function withItemMoved(items: string[], index: number, delta: -1 | 1): string[] | null {
  const other = index + delta;
  if (index < 0 || index >= items.length || other < 0 || other >= items.length) return null;
  const moved = [...items];
  [moved[index], moved[other]] = [moved[other], moved[index]];
  return moved;
}

export function withItemRemoved(items: string[], index: number): string[] {
  return items.filter((_, position) => position !== index);
}

export function runStart(playlist: RadioPlaylist, index: number, library: RadioLibrary): PlaylistRun {
  if (playlist.items.length === 0) throw new Error("radio_playlist_empty");
  if (!mediaById(library, playlist.items[index] ?? "")) throw new Error("radio_media_not_found");
  return { playlistId: playlist.id, index, repeat: playlist.repeat === true };
}

export type Advance = { kind: "stay" } | { kind: "end" } | { kind: "play"; run: PlaylistRun; mediaId: string };

// What follows the end of `endedMediaId`. A run whose item at its index is no longer that media
// (reordered, removed) advances nothing and stays.
export function advanceOf(run: PlaylistRun | null, library: RadioLibrary, endedMediaId: unknown): Advance {
  const playlist = run ? playlistById(library, run.playlistId) : undefined;
  if (!run || !playlist || playlist.items[run.index] !== endedMediaId) return { kind: "stay" };
  let next = run.index + 1;
  if (next >= playlist.items.length) {
    if (!run.repeat) return { kind: "end" };
    next = 0;
  }
  const mediaId = playlist.items[next];
  if (!mediaById(library, mediaId)) return { kind: "end" };
  return { kind: "play", run: { ...run, index: next }, mediaId };
}
