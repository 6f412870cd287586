import { FileHeadphone } from "lucide-react";
import { formatSize } from "../../radio/format";
import { closeTransferDialog } from "../../radio/transferFlow";
import { showsBytes } from "../../radio/transfers";
import type { ConsoleProps } from "./props";

// Stays until the transfer has ended; there is no way to cancel one.
export function TransferDialog({ radio, state, t }: ConsoleProps) {
  const dialog = state.transfer;
  if (!dialog) return null;
  const { phase, total, bytes } = dialog;
  const max = total > 0 ? total : undefined;
  const ended = phase === "complete" || phase === "error";
  return (
    <div className="update-splash-backdrop">
      <section className="update-splash transfer-splash panel" role="dialog" aria-modal="true" aria-labelledby="radio-transfer-title">
        <FileHeadphone size={58} className="transfer-icon" />
        <div className="eyebrow">{t(dialog.direction === "upload" ? "radio_transfer_sending" : "radio_transfer_receiving")}</div>
        <h2 id="radio-transfer-title" className="transfer-file">
          {dialog.fileName}
        </h2>
        <div className="muted">{dialog.peer}</div>
        {showsBytes(phase) ? <progress max={max} value={bytes} /> : <progress max={max} />}
        <div className="transfer-progress-copy">
          <span>{t(`radio_transfer_phase_${phase}`)}</span>
          <span className="numeric">
            {formatSize(bytes)} / {formatSize(total)}
          </span>
        </div>
        {ended && (
          <button type="button" className={phase === "complete" ? "primary" : undefined} onClick={() => closeTransferDialog(radio)}>
            {t("close")}
          </button>
        )}
      </section>
    </div>
  );
}
