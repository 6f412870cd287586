import type { ServiceObject } from "../service";

// The service's station object, read by key.
export type Station = ServiceObject;

export interface RadioMedia {
  id: string;
  title?: string;
  source_type?: string;
  original_filename?: string | null;
  duration_ms?: number | null;
  file_size?: number;
  sha256?: string;
  gain_db?: number;
}

export interface RadioPlaylist {
  id: string;
  name: string;
  items: string[];
  repeat: boolean;
}

export interface RadioLibrary {
  media: RadioMedia[];
  playlists: RadioPlaylist[];
}

export interface RadioRegisseur {
  id: string;
  name: string;
  avatar?: string | null;
  is_me: boolean;
}

// An incoming offer.
export interface RadioTransfer {
  id: string;
  sender_name?: string;
  filename?: string;
  size_bytes?: number;
  state?: string;
}

export const emptyLibrary: RadioLibrary = Object.freeze({ media: [], playlists: [] });

export function libraryOf(reply: unknown): RadioLibrary {
  const record = reply as Partial<RadioLibrary> | null;
  return {
    media: Array.isArray(record?.media) ? record.media : [],
    playlists: Array.isArray(record?.playlists) ? record.playlists : [],
  };
}

export function listOf<T>(reply: unknown): T[] {
  return Array.isArray(reply) ? (reply as T[]) : [];
}

export function mediaById(library: RadioLibrary, id: string): RadioMedia | undefined {
  return library.media.find((media) => media.id === id);
}

export function playlistById(library: RadioLibrary, id: string | null): RadioPlaylist | undefined {
  return library.playlists.find((playlist) => playlist.id === id);
}

// The first library media whose digest is the one on air.
export function currentMedia(station: Station | null, library: RadioLibrary): RadioMedia | undefined {
  const hash = station?.current_media_hash;
  if (typeof hash !== "string" || hash === "") return undefined;
  return library.media.find((media) => media.sha256 === hash);
}
