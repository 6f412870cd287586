export function errorCodeOf(failure: unknown): string {
  const text = failure instanceof Error ? failure.message : String(failure);
  return text.startsWith("Error: ") ? text.slice("Error: ".length) : text;
}
