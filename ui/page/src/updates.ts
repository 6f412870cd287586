export type UpdateState = "idle" | "checking" | "available" | "none" | "downloading" | "installing" | "error";

export interface UpdateProgress {
  phase: string;
  downloaded: number;
  total: number | null;
}

// The native side reports each received chunk, so downloads add up.
export function nextProgress(previous: UpdateProgress | null, payload: UpdateProgress): UpdateProgress {
  if (payload.phase !== "downloading") return payload;
  const before = previous?.phase === "downloading" ? previous.downloaded : 0;
  return { ...payload, downloaded: before + (Number(payload.downloaded) || 0) };
}

export function updateHeadingKey(state: UpdateState): string {
  switch (state) {
    case "checking":
    case "available":
    case "downloading":
    case "installing":
    case "none":
      return `update_${state}`;
    default:
      return "update_failed";
  }
}
