// Texts of durations, sizes and levels shown by the radio console.

export const dbFloor = -60;

export function clamp(value: number, low: number, high: number): number {
  return Math.min(high, Math.max(low, value));
}

export function finiteOr(value: unknown, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) ? value : fallback;
}

// Linear gain to dB, with silence at the floor.
export function toDb(linear: number): number {
  return linear > 0 ? Math.max(dbFloor, 20 * Math.log10(linear)) : dbFloor;
}

export function formatDuration(ms: unknown): string {
  if (typeof ms !== "number" || !Number.isFinite(ms) || ms < 0) return "—";
  const seconds = Math.max(0, Math.round(ms / 1000));
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`;
}

export function formatSize(bytes: unknown): string {
  const value = finiteOr(bytes, 0);
  if (value < 1_048_576) return `${(value / 1024).toFixed(0)} KB`;
  return `${(value / 1_048_576).toFixed(1)} MB`;
}

function signed(value: number, decimals: number): string {
  // Rounded first, so that a value shown as zero never carries a sign.
  const factor = 10 ** decimals;
  const rounded = Math.round(value * factor) / factor || 0;
  return `${rounded > 0 ? "+" : ""}${rounded.toFixed(decimals)}`;
}

export function formatGain(db: unknown): string {
  return `${signed(finiteOr(db, 0), 0)} dB`;
}

export function formatVolume(linear: number): string {
  if (!(linear > 0)) return "−∞ dB";
  return `${signed(toDb(linear), 1)} dB`;
}

export function formatLevel(dbfs: number): string {
  if (!(dbfs > dbFloor)) return "−∞ dBFS";
  return `${dbfs.toFixed(1)} dBFS`;
}
