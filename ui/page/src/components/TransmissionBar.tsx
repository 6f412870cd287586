import { Activity, Headphones, LogOut, Mic, MicOff, SlidersHorizontal, VolumeX, X } from "lucide-react";
import type { PointerEvent } from "react";
import { bindingText } from "../bindings";
import { reportError, runGuarded, type PageContext } from "../context";
import { clearTransmitTarget, joinOrLeaveNetwork, networkById, type Network } from "../networks";
import { useCaptureLevel, usePage } from "../pageContext";
import { activeNetwork, roomStateOf } from "../selectors";
import { onAir, pushToTalkDisabled, toggleDeafen, toggleMicrophone } from "../transmission";
import { LevelMeter } from "./LevelMeter";
import { QualityBars } from "./QualityBars";
import "./transmissionBar.css";

function sendPtt(ctx: PageContext, pressed: boolean): void {
  ctx.invoke("ptt", { pressed }).catch((failure) => reportError(ctx, failure));
}

function ActiveNetworkBlock({ active }: { active: Network | undefined }) {
  const { ctx, state, t } = usePage();
  const connected = active !== undefined && roomStateOf(state, active.id) === "CONNECTED";
  let rights = t("no_active_network");
  if (active) rights = active.tx === true ? "RX / TX" : "RX";
  return (
    <div className="transmission-network">
      <span className={connected ? "dot ok" : "dot"} />
      <div className="transmission-network-text">
        <span className="transmission-label">
          {t("active_transmission_network")} {active?.ptt_required === true && ` · ${t("ptt_required")}`}
        </span>
        <strong>{active ? String(active.name ?? "") : t("choose_network")}</strong>
        <small className="muted">{rights}</small>
      </div>
      {active && (
        <button
          type="button"
          className="clear-tx-target icon-button"
          title={t("clear_tx_target")}
          aria-label={t("clear_tx_target")}
          onClick={() => runGuarded(ctx, () => clearTransmitTarget(ctx))}
        >
          <X size={15} />
        </button>
      )}
    </div>
  );
}

function PushToTalkButton({ active }: { active: Network | undefined }) {
  const { ctx, state, t } = usePage();
  const microphone = useCaptureLevel();
  const transmitting = state.transmitting !== null;
  let label = t("receive_only");
  if (transmitting) label = t("transmitting");
  else if (active?.tx === true) label = t(state.preferences.mode === "TOGGLE" ? "toggle_to_talk" : "hold_to_talk");
  const press = (event: PointerEvent<HTMLButtonElement>) => {
    event.currentTarget.setPointerCapture(event.pointerId);
    sendPtt(ctx, true);
  };
  return (
    <button
      type="button"
      className={transmitting ? "ptt-compact transmitting" : "ptt-compact"}
      disabled={pushToTalkDisabled(active, state.microphoneMuted, microphone.active, active ? roomStateOf(state, active.id) : null)}
      onPointerDown={press}
      onPointerUp={() => sendPtt(ctx, false)}
      onPointerCancel={() => sendPtt(ctx, false)}
    >
      <Mic size={18} />
      <span className="ptt-label">{label}</span>
      <small className="ptt-binding">{bindingText(state.preferences.bindings, "common", 0, t)}</small>
    </button>
  );
}

function TransmissionActions({ active }: { active: Network | undefined }) {
  const { ctx, state, t } = usePage();
  const { microphoneMuted, deafened } = state;
  return (
    <div className="transmission-actions">
      <button
        type="button"
        className={microphoneMuted ? "icon-button danger" : "icon-button"}
        title={t(microphoneMuted ? "unmute" : "mute")}
        aria-label={t(microphoneMuted ? "unmute" : "mute")}
        onClick={() => runGuarded(ctx, () => toggleMicrophone(ctx))}
      >
        {microphoneMuted ? <MicOff size={17} /> : <Mic size={17} />}
      </button>
      <button
        type="button"
        className="icon-button"
        title={t(deafened ? "undeafen" : "deafen")}
        aria-label={t(deafened ? "undeafen" : "deafen")}
        onClick={() => runGuarded(ctx, () => toggleDeafen(ctx))}
      >
        {deafened ? <VolumeX size={17} /> : <Headphones size={17} />}
      </button>
      <LevelMeter className="level-mini" label={t("microphone")} />
      <button
        type="button"
        className="icon-button"
        title={t("network_settings")}
        aria-label={t("network_settings")}
        disabled={!active}
        onClick={() => active && ctx.store.update({ settingsNetworkId: String(active.id) })}
      >
        <SlidersHorizontal size={17} />
      </button>
      <button
        type="button"
        className="icon-button"
        title={t("leave")}
        aria-label={t("leave")}
        disabled={!active || active.self_leave !== true}
        onClick={() => active && runGuarded(ctx, () => joinOrLeaveNetwork(ctx, active, false))}
      >
        <LogOut size={17} />
      </button>
    </div>
  );
}

function SpeakerStrip() {
  const { state, t } = usePage();
  const nameOf = (id: string) => String(networkById(state.networks, id)?.name ?? "");
  const entries = onAir(state);
  return (
    <div className="speaker-strip">
      <div className="row compact-row speaker-heading">
        <Activity size={17} />
        <strong>{t("speakers")}</strong>
      </div>
      <div className="speaker-list">
        {entries.map(({ network, name, self }) => (
          <span key={`${self ? "tx" : network}:${name}`} className={self ? "speaker-chip tx" : "speaker-chip"}>
            <span className={self ? "dot" : "dot ok"} /> {name}
            <small>{nameOf(network)}</small>
          </span>
        ))}
        {entries.length === 0 && <span className="muted">{t(activeNetwork(state) ? "no_speakers" : "no_active_network")}</span>}
      </div>
      <QualityBars quality={state.connectionQuality} t={t} className="speaker-quality" />
    </div>
  );
}

export function CommunicationStatus() {
  const { state } = usePage();
  const active = activeNetwork(state);
  return (
    <div className="communication-status-panel panel">
      <div className="transmission-bar">
        <ActiveNetworkBlock active={active} />
        <PushToTalkButton active={active} />
        <TransmissionActions active={active} />
      </div>
      <SpeakerStrip />
    </div>
  );
}
