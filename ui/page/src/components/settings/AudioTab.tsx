import type { CSSProperties } from "react";
import { useCaptureLevel, usePage } from "../../pageContext";
import { defaultPreferences } from "../../preferences";
import { gaugePosition, isAboveThreshold, localEdit, updateDspDraft } from "../../settings";
import { DeviceBlock } from "../DeviceBlock";
import { Check } from "./Check";
import { Slider } from "./Slider";

function ThresholdGauge() {
  const { ctx, state, t } = usePage();
  const threshold = state.dspDraft.voice_activation_threshold_db ?? defaultPreferences.dsp.voice_activation_threshold_db;
  const { dbfs, active } = useCaptureLevel();
  const label = t("voice_activation_sensitivity");
  const style = {
    "--voice-threshold-position": `${gaugePosition(threshold)}%`,
    "--voice-input-position": `${active ? gaugePosition(dbfs) : 0}%`,
  } as CSSProperties;
  return (
    <div className="stack voice-activation-sensitivity">
      <span className="field-label">
        {label} · {Math.round(threshold)} dB
      </span>
      <div className="voice-threshold" data-capture-active={String(active)} data-capture-db={String(dbfs)} style={style}>
        <div className="voice-threshold-track" aria-hidden="true">
          <div className="voice-threshold-level" />
        </div>
        <input
          type="range"
          aria-label={label}
          aria-valuetext={`${threshold} dB`}
          min="-100"
          max="0"
          step="1"
          value={threshold}
          onChange={(event) => updateDspDraft(ctx, { voice_activation_threshold_db: Number(event.target.value) })}
        />
      </div>
      {active ? (
        <div className="voice-threshold-reading" data-above={String(isAboveThreshold(dbfs, threshold))}>
          {t("microphone_level")} · {Math.round(dbfs)} dB
        </div>
      ) : (
        <div className="voice-threshold-reading">{t("voice_activation_meter_inactive")}</div>
      )}
      <small className="muted">{t("voice_activation_sensitivity_help")}</small>
    </div>
  );
}

export function AudioTab() {
  const { ctx, state, t } = usePage();
  const draft = state.dspDraft;
  return (
    <div className="stack">
      <DeviceBlock />
      <Check
        label={t("voice_activation")}
        checked={state.preferences.voice_activation === true}
        onChange={(checked) => localEdit(ctx, state.preferences, { voice_activation: checked })}
      />
      <p className="muted">{t("voice_activation_help")}</p>
      <ThresholdGauge />
      <Slider
        label={`${t("microphone_gain")} · ${Number(draft.gain).toFixed(2)}×`}
        min="0"
        max="3"
        step="0.05"
        value={draft.gain}
        onChange={(gain) => updateDspDraft(ctx, { gain })}
        help={t("microphone_gain_help")}
      />
      <Check
        label={t("noise_suppression")}
        checked={draft.noise_suppression === true}
        onChange={(checked) => updateDspDraft(ctx, { noise_suppression: checked })}
      />
      <Check
        label={t("agc")}
        checked={draft.automatic_gain === true}
        onChange={(checked) => updateDspDraft(ctx, { automatic_gain: checked })}
      />
      <Check
        label={t("tx_local_attenuation")}
        checked={draft.tx_attenuation === true}
        onChange={(checked) => updateDspDraft(ctx, { tx_attenuation: checked })}
      />
      {draft.tx_attenuation === true && (
        <Slider
          label={`${t("tx_local_attenuation_level")} · ${Math.round(draft.tx_attenuation_db)} dB`}
          min="-60"
          max="0"
          step="1"
          value={draft.tx_attenuation_db}
          onChange={(tx_attenuation_db) => updateDspDraft(ctx, { tx_attenuation_db })}
          help={t("tx_local_attenuation_help")}
        />
      )}
    </div>
  );
}
