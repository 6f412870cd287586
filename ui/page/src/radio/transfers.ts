export type TransferDirection = "upload" | "download";
export type TransferPhase = "preparing" | "transferring" | "verifying" | "importing" | "complete" | "error";

export interface TransferDialog {
  direction: TransferDirection;
  transferId: string | null;
  fileName: string;
  peer: string;
  bytes: number;
  total: number;
  phase: TransferPhase;
}

export interface TransferProgressEvent {
  transfer_id?: string | null;
  filename?: string | null;
  direction?: string;
  phase?: TransferPhase;
  bytes?: number;
  total?: number;
}

// The dialog follows only its own direction and its own transfer; an upload's first event
// brings the id the page did not know yet.
export function followTransfer(dialog: TransferDialog | null, event: TransferProgressEvent): TransferDialog | null {
  if (!dialog || event?.direction !== dialog.direction) return dialog;
  const id = event.transfer_id ?? null;
  if (id !== null && dialog.transferId !== null && id !== dialog.transferId) return dialog;
  return {
    ...dialog,
    transferId: id ?? dialog.transferId,
    fileName: event.filename ? event.filename : dialog.fileName,
    bytes: typeof event.bytes === "number" ? event.bytes : dialog.bytes,
    total: typeof event.total === "number" && event.total !== 0 ? event.total : dialog.total,
    phase: event.phase ?? dialog.phase,
  };
}

// The bar shows the bytes only while they mean progress.
export function showsBytes(phase: TransferPhase): boolean {
  return phase === "transferring" || phase === "complete";
}
