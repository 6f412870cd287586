import type { RadioConsole } from "./console";
import { finiteOr } from "./format";
import type { RadioMedia, RadioTransfer } from "./records";
import { followTransfer, type TransferDialog, type TransferProgressEvent } from "./transfers";

// Share and receive hold the console's busy flag, so one transfer runs at a time.
async function runTransfer(radio: RadioConsole, dialog: TransferDialog, call: () => Promise<unknown>): Promise<void> {
  radio.update({ transfer: dialog, busy: true });
  try {
    await call();
    radio.update((state) => ({ transfer: state.transfer && { ...state.transfer, bytes: state.transfer.total, phase: "complete" } }));
    await radio.refreshStation();
    await radio.reload();
  } catch (failure) {
    radio.update((state) => ({ transfer: state.transfer && { ...state.transfer, phase: "error" } }));
    radio.report(failure);
  } finally {
    radio.update({ busy: false });
  }
}

export function share(radio: RadioConsole, media: RadioMedia): Promise<void> {
  const { recipient, regisseurs } = radio.state;
  if (!recipient) {
    radio.report(new Error("radio_select_regisseur"));
    return Promise.resolve();
  }
  const dialog: TransferDialog = {
    direction: "upload",
    transferId: null,
    fileName: media.original_filename ? media.original_filename : (media.title ?? ""),
    peer: regisseurs.find((regisseur) => regisseur.id === recipient)?.name ?? "",
    bytes: 0,
    total: finiteOr(media.file_size, 0),
    phase: "preparing",
  };
  return runTransfer(radio, dialog, () => radio.invoke("radio_share_media", { mediaId: media.id, recipientUserId: recipient }));
}

export function receive(radio: RadioConsole, offer: RadioTransfer): Promise<void> {
  const dialog: TransferDialog = {
    direction: "download",
    transferId: offer.id,
    fileName: offer.filename ?? "",
    peer: offer.sender_name ?? "",
    bytes: 0,
    total: finiteOr(offer.size_bytes, 0),
    phase: "preparing",
  };
  return runTransfer(radio, dialog, () => radio.invoke("radio_receive_transfer", { transferId: offer.id }));
}

export function onTransferProgress(radio: RadioConsole, event: TransferProgressEvent): void {
  radio.update((state) => ({ transfer: followTransfer(state.transfer, event) }));
}

// The dialog closes only once the transfer has ended.
export function closeTransferDialog(radio: RadioConsole): void {
  radio.update((state) => (state.transfer?.phase === "complete" || state.transfer?.phase === "error" ? { transfer: null } : {}));
}
