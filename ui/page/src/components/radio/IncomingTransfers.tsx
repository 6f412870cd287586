import { Download, Share2 } from "lucide-react";
import { formatSize } from "../../radio/format";
import { receive } from "../../radio/transferFlow";
import type { ConsoleProps } from "./props";
import { SectionHead } from "./SectionHead";

export function IncomingTransfers({ radio, state, t }: ConsoleProps) {
  const { transfers } = state;
  return (
    <section className="panel stack radio-transfers">
      <SectionHead eyebrow={t("radio_transfer_ready")} title={t("radio_regisseurs")}>
        <span className="badge subtle">
          <Share2 size={14} /> <span className="numeric">{transfers.length}</span>
        </span>
      </SectionHead>
      {transfers.length === 0 ? (
        <p className="empty">{t("radio_no_transfers")}</p>
      ) : (
        transfers.map((offer) => (
          <div key={offer.id} className="summary-row">
            <div>
              <strong>{String(offer.filename ?? "")}</strong>
              <small className="muted">
                {String(offer.sender_name ?? "")} · {formatSize(offer.size_bytes)}
              </small>
            </div>
            <button type="button" className="primary" disabled={state.busy || offer.state !== "AVAILABLE"} onClick={() => receive(radio, offer)}>
              <Download size={16} /> {t("radio_receive_transfer")}
            </button>
          </div>
        ))
      )}
    </section>
  );
}
