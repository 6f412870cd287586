import { Pause, Play, RefreshCw, Repeat, Volume2 } from "lucide-react";
import type { Ref } from "react";
import { formatDuration, formatVolume } from "../../radio/format";
import { durationOf, shownPosition, transportOf, volumeSlider } from "../../radio/transport";
import type { ConsoleProps } from "./props";
import { TxMeter } from "./TxMeter";

// Keys whose release ends a keyboard seek gesture.
const seekKeys = new Set(["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Home", "End", "PageUp", "PageDown", "Enter"]);

function sourceLine({ station, t }: Pick<ConsoleProps, "station" | "t">): string {
  if (station.source_kind === "AUTOMATION") return t("radio_automatic_rotation");
  return typeof station.source_name === "string" ? station.source_name : t("radio_collaborative");
}

function Timeline({ radio, state, station, t }: ConsoleProps) {
  const position = shownPosition(station, state.progress, state.seekDraft);
  const durationText = formatDuration(station.current_duration_ms);
  const { seekEnabled } = transportOf(station, state.library, state.busy);
  return (
    <div className="radio-timeline">
      <span className="numeric">{formatDuration(position)}</span>
      <input
        type="range"
        className="radio-seek"
        min={0}
        max={durationOf(station)}
        step={100}
        value={position}
        disabled={!seekEnabled}
        aria-label={t("radio_playback_position")}
        aria-valuetext={`${formatDuration(position)} / ${durationText}`}
        onChange={(event) => radio.seekChange(Number(event.target.value))}
        // The release reaches the slider wherever the pointer ends up.
        onPointerDown={(event) => event.currentTarget.setPointerCapture(event.pointerId)}
        onPointerUp={() => radio.seekEnd()}
        onBlur={() => radio.seekEnd()}
        onKeyUp={(event) => {
          if (seekKeys.has(event.key)) radio.seekEnd();
        }}
      />
      <span className="numeric">{durationText}</span>
    </div>
  );
}

function BroadcastVolume({ radio, state, station, t }: ConsoleProps) {
  const slider = volumeSlider(station, state.localVolume);
  return (
    <div className="radio-volume">
      <label>
        <span className="row compact-row">
          <Volume2 size={16} /> {t("radio_broadcast_volume")} · <span className="numeric">{formatVolume(slider.effective)}</span>
        </span>
        <input
          type="range"
          min={slider.min}
          max={slider.max}
          step={0.1}
          value={slider.value}
          disabled={!slider.enabled}
          onChange={(event) => radio.volumeChange(Number(event.target.value))}
        />
      </label>
      <small className="muted radio-help">
        {t("radio_broadcast_volume_help")} · {t("radio_volume_normalization_active")}
      </small>
    </div>
  );
}

function TransportRow({ radio, state, station, t }: ConsoleProps) {
  const transport = transportOf(station, state.library, state.busy);
  return (
    <div className="radio-transport">
      {transport.pauseShown ? (
        <button type="button" disabled={state.busy} onClick={() => radio.pause()}>
          <Pause size={18} /> {t("pause")}
        </button>
      ) : (
        <button type="button" disabled={!transport.playEnabled} onClick={() => radio.play()}>
          <Play size={18} /> {t("play")}
        </button>
      )}
      {transport.takeControlShown && (
        <button type="button" className="primary" disabled={state.busy} onClick={() => radio.takeControl()}>
          {t("radio_take_control")}
        </button>
      )}
      {transport.returnAutoShown && (
        <button type="button" disabled={state.busy} onClick={() => radio.returnToAutomatic()}>
          <Repeat size={18} /> {t("radio_return_auto")}
        </button>
      )}
      <button type="button" onClick={() => radio.refreshAll()}>
        <RefreshCw size={18} /> {t("refresh")}
      </button>
    </div>
  );
}

export function OnAirPanel(props: ConsoleProps & { panelRef: Ref<HTMLElement> }) {
  const { state, station, t, panelRef } = props;
  const live = station.playback_state === "PLAYING";
  const title = typeof station.current_title === "string" ? station.current_title : t("radio_off_air");
  return (
    <section ref={panelRef} className={state.compact ? "panel radio-on-air is-compact" : "panel radio-on-air"}>
      <div className="radio-player-heading">
        <div className="radio-player-title">
          <div className="eyebrow">{String(station.name ?? "")}</div>
          <h2 title={title}>{title}</h2>
          <div className="radio-source muted">
            {String(station.network_name ?? "")} · {sourceLine(props)}
          </div>
        </div>
        <span className={live ? "on-air-indicator live" : "on-air-indicator"}>
          {live && <span className="dot" />}
          {t(live ? "on_air" : "off_air")}
        </span>
      </div>
      <Timeline {...props} />
      <div className="radio-output-controls">
        <BroadcastVolume {...props} />
        <TxMeter meter={state.meter} t={t} />
      </div>
      <TransportRow {...props} />
    </section>
  );
}
