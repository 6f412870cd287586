import { Activity } from "lucide-react";
import type { Meter } from "../../radio/console";
import { dbFloor, formatLevel } from "../../radio/format";
import type { Translate } from "../../texts/lookup";

// Linear in dB across the track.
const position = (dbfs: number) => ((dbfs - dbFloor) / -dbFloor) * 100;

const scale = ["−60", "−24", "−12", "−6", "0"];

export function TxMeter({ meter, t }: { meter: Meter; t: Translate }) {
  const reading = `${t("radio_tx_rms")} ${formatLevel(meter.rms)}`;
  const peak = `${t("radio_tx_peak")} ${formatLevel(meter.peak)}`;
  return (
    <div className="radio-tx-meter">
      <div className="radio-tx-head">
        <span className="row compact-row">
          <Activity size={15} /> {t("radio_tx_level")}
        </span>
        <output className="numeric">
          {reading} · {peak}
        </output>
      </div>
      <div
        className="radio-tx-track"
        role="meter"
        aria-label={t("radio_tx_level")}
        aria-valuemin={dbFloor}
        aria-valuemax={0}
        aria-valuenow={Math.round(meter.rms * 10) / 10}
        aria-valuetext={`${reading}, ${peak}`}
      >
        <span className="radio-tx-target" />
        <span className="radio-tx-fill" style={{ clipPath: `inset(0 ${100 - position(meter.rms)}% 0 0)` }} />
        <span className="radio-tx-peak" style={{ left: `${position(meter.peak)}%` }} />
      </div>
      <div className="radio-tx-scale" aria-hidden="true">
        {scale.map((label) => (
          <span key={label}>{label}</span>
        ))}
      </div>
      <small className="muted radio-help">{t("radio_tx_level_help")}</small>
    </div>
  );
}
