import { RefreshCw } from "lucide-react";
import { Fragment } from "react";
import { formatStatistic, qualityTextKey } from "../../diagnostics";
import type { Device, ServiceObject } from "../../service";
import { qualityLevel } from "../QualityBars";
import "../qualityBars.css";
import "./diagnostics.css";

export interface DiagnosticsPanelProps {
  diagnostic: ServiceObject | null;
  error: boolean;
  networks: ServiceObject[];
  devices: Device[];
  control: string;
  selected: ServiceObject | undefined;
  voices: Record<string, ServiceObject>;
  t: (key: string) => string;
  onRefresh: () => void;
}

type Fields = Record<string, unknown>;

function numberOf(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

// Counts are grouped the way the web view's own locale groups digits, whatever the page language.
function count(value: unknown): string {
  return numberOf(value).toLocaleString();
}

function kib(bytes: unknown): string {
  return (numberOf(bytes) / 1024).toFixed(1);
}

function recordOf(value: unknown): Fields {
  return value !== null && typeof value === "object" ? (value as Fields) : {};
}

function deviceName(stored: unknown, devices: Device[], input: boolean, t: (key: string) => string): string {
  if (typeof stored !== "string" || stored === "") return t("system_default");
  return devices.find((device) => device.id === stored && device.input === input)?.name ?? stored;
}

function Readiness({ label, ready, device, t }: { label: string; ready: boolean; device: string; t: (key: string) => string }) {
  return (
    <div className="diagnostic-block">
      <small>{label}</small>
      {ready ? <strong className="ok">✓ {t("ready_status")}</strong> : <strong className="muted">○ {t("not_ready")}</strong>}
      <span>{device}</span>
    </div>
  );
}

function Summary({ diagnostic, devices, t }: Pick<DiagnosticsPanelProps, "devices" | "t"> & { diagnostic: ServiceObject }) {
  const audio = recordOf(diagnostic.audio);
  const quality = numberOf(diagnostic.quality);
  return (
    <div className="diagnostic-summary">
      <div className={`diagnostic-block diagnostic-quality quality-${diagnostic.quality}`}>
        <span className="quality-bars" aria-hidden="true">
          {[1, 2, 3].map((bar) => (
            <i key={bar} className={bar <= qualityLevel(quality) ? "lit" : undefined} />
          ))}
        </span>
        <small>{t("network_quality")}</small>
        <strong>{t(qualityTextKey(quality))}</strong>
      </div>
      <Readiness label={t("microphone")} ready={diagnostic.microphone === true} device={deviceName(diagnostic.input_device, devices, true, t)} t={t} />
      <Readiness label={t("output")} ready={diagnostic.output === true} device={deviceName(diagnostic.output_device, devices, false, t)} t={t} />
      <div className="diagnostic-block">
        <small>{t("audio_level")}</small>
        <strong className="numeric">{Math.round(numberOf(diagnostic.level))} / 1000</strong>
        <span>
          {count(audio.ready_streams)} / {count(audio.streams)} {t("active_audio_streams")}
        </span>
      </div>
    </div>
  );
}

// Figures the room's statistics carry; the received side's only once something was received.
function knownFigures(entry: Fields): { detailed: boolean; received: boolean } {
  const detailed = entry.stats_available === true;
  return { detailed, received: detailed && numberOf(entry.packets_received) + numberOf(entry.packets_lost) > 0 };
}

function NetworkRow({ entry, networks, t }: { entry: Fields; networks: ServiceObject[]; t: (key: string) => string }) {
  const id = String(entry.network_id ?? "");
  const name = networks.find((network) => network.id === id)?.name;
  const state = String(entry.state ?? "");
  const { detailed, received } = knownFigures(entry);
  const level = qualityLevel(entry.quality);
  return (
    <tr>
      <td>
        <strong>{typeof name === "string" ? name : id.slice(0, 8)}</strong>
      </td>
      <td>{t(state.toLowerCase())}</td>
      <td>
        {state === "DISCONNECTED" || typeof entry.quality !== "number" ? (
          <span className="muted">—</span>
        ) : (
          <span className={`quality-pill quality-${level}`}>{t(qualityTextKey(level))}</span>
        )}
      </td>
      <td className="numeric">
        {detailed ? (
          <>
            {count(entry.packets_received)} / {count(entry.packets_sent)}
            <small>
              ↓ {kib(entry.bytes_received)} KiB · ↑ {kib(entry.bytes_sent)} KiB
            </small>
          </>
        ) : (
          "—"
        )}
      </td>
      <td className="numeric">
        {received ? formatStatistic(entry.packet_loss_percent, "%", 2) : "—"}
        {detailed && (
          <small>
            {count(entry.packets_lost)} {t("lost_packets")}
          </small>
        )}
      </td>
      <td className="numeric">{received ? formatStatistic(entry.jitter_ms, "ms") : "—"}</td>
      <td className="numeric">{received ? formatStatistic(entry.jitter_buffer_ms, "ms") : "—"}</td>
      <td className="numeric">{formatStatistic(entry.rtt_ms, "ms")}</td>
      <td className="numeric">
        ↓ {formatStatistic(entry.available_incoming_kbps, "kb/s", 0)}
        <small>↑ {formatStatistic(entry.available_outgoing_kbps, "kb/s", 0)}</small>
      </td>
    </tr>
  );
}

const columns = ["network", "status", "quality", "packets_rx_tx", "packet_loss", "jitter", "jitter_buffer", "RTT", "bandwidth"];

function NetworkTable({ entries, networks, t }: { entries: Fields[]; networks: ServiceObject[]; t: (key: string) => string }) {
  return (
    <section className="diagnostic-section">
      <h3>{t("network_statistics")}</h3>
      <div className="diagnostic-table-wrap">
        <table className="diagnostic-table">
          <thead>
            <tr>
              {columns.map((column) => (
                <th key={column}>{column === "RTT" ? column : t(column)}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {entries.length === 0 ? (
              <tr>
                <td className="muted" colSpan={columns.length}>
                  {t("no_joined_networks")}
                </td>
              </tr>
            ) : (
              entries.map((entry, index) => <NetworkRow key={String(entry.network_id ?? index)} entry={entry} networks={networks} t={t} />)
            )}
          </tbody>
        </table>
      </div>
    </section>
  );
}

function Definitions({ items }: { items: [string, string, string?][] }) {
  return (
    <dl className="diagnostic-list">
      {items.map(([term, value, className]) => (
        <Fragment key={term}>
          <dt>{term}</dt>
          <dd className={className ? `numeric ${className}` : "numeric"}>{value}</dd>
        </Fragment>
      ))}
    </dl>
  );
}

function AudioColumns({ diagnostic, entries, t }: { diagnostic: ServiceObject; entries: Fields[]; t: (key: string) => string }) {
  const audio = recordOf(diagnostic.audio);
  const dsp = recordOf(diagnostic.dsp);
  const flagged = (value: unknown) => (numberOf(value) !== 0 ? "notice" : "ok");
  const receiving = entries.filter((entry) => knownFigures(entry).received);
  const sum = (key: string) =>
    receiving.length === 0 ? "—" : count(receiving.reduce((total, entry) => total + numberOf(entry[key]), 0));
  const buffer =
    numberOf(audio.streams) > 0 ? `${numberOf(audio.buffered_ms_min).toFixed(1)}–${numberOf(audio.buffered_ms_max).toFixed(1)} ms` : "—";
  const onOff = (value: unknown) => t(value === true ? "enabled" : "disabled");
  return (
    <div className="diagnostic-columns">
      <section className="diagnostic-section">
        <h3>{t("audio_statistics")}</h3>
        <Definitions
          items={[
            [t("audio_buffer"), buffer],
            [t("audio_underruns"), count(audio.underruns), flagged(audio.underruns)],
            [t("discarded_rx_samples"), count(audio.dropped_samples), flagged(audio.dropped_samples)],
            [t("discarded_tx_frames"), count(diagnostic.capture_dropped_frames), flagged(diagnostic.capture_dropped_frames)],
            [t("concealed_samples"), sum("concealed_samples")],
            [t("concealment_events"), sum("concealment_events")],
          ]}
        />
      </section>
      <section className="diagnostic-section">
        <h3>{t("audio_processing")}</h3>
        <Definitions
          items={[
            [t("noise_suppression"), onOff(dsp.noise_suppression)],
            [t("agc"), onOff(dsp.automatic_gain)],
            [t("gain"), `× ${numberOf(dsp.gain).toFixed(2)}`],
            [t("deafen"), onOff(audio.deafen)],
          ]}
        />
      </section>
    </div>
  );
}

function TransmissionCheck({ diagnostic, control, selected, voices, t }: Pick<DiagnosticsPanelProps, "control" | "selected" | "voices" | "t"> & { diagnostic: ServiceObject }) {
  const backend = typeof diagnostic.overlay_backend === "string" ? diagnostic.overlay_backend : "";
  const canTransmit = selected?.tx === true;
  const voice = selected ? voices[String(selected.id)] : undefined;
  return (
    <div className="panel stack diagnostic-checklist">
      <h3>{t("transmission_check")}</h3>
      {backend !== "" && (
        <div>
          {t("overlay")} · {backend === "UNAVAILABLE" ? t("not_ready") : backend}
        </div>
      )}
      <div>
        {control === "CONNECTED" ? "✓" : "○"} {t("connected")}
      </div>
      <div>
        {canTransmit ? "✓" : "✗"} {t("tx_permission")} · {selected ? String(selected.name ?? "") : t("choose_network")}
      </div>
      <div>
        {voice?.state === "CONNECTED" ? "✓" : "○"} {t("voice_connection")}
      </div>
      {selected && !canTransmit && <div className="notice">{t("diagnostic_rx_only")}</div>}
      {diagnostic.microphone !== true && <div className="notice">{t("error_audio_device_unavailable")}</div>}
      {diagnostic.ptt !== true && <div className="notice">{t("no_binding")}</div>}
    </div>
  );
}

// One row per voice room, and one for each joined network without a room: a room that failed to
// connect is named rather than left out.
function networkEntries(diagnostic: ServiceObject | null, networks: ServiceObject[], voices: Record<string, ServiceObject>): Fields[] {
  const rooms = Array.isArray(diagnostic?.network) ? (diagnostic.network as unknown[]).map(recordOf) : [];
  const measured = new Set(rooms.map((entry) => entry.network_id));
  const roomless = networks
    .filter((network) => network.joined === true && !measured.has(network.id))
    .map((network) => ({ network_id: network.id, state: String(voices[String(network.id)]?.state ?? "DISCONNECTED") }));
  return [...rooms, ...roomless];
}

export function DiagnosticsPanel(props: DiagnosticsPanelProps) {
  const { diagnostic, error, t, onRefresh } = props;
  const refresh = t("refresh");
  const entries = networkEntries(diagnostic, props.networks, props.voices);
  return (
    <div className="panel stack diagnostics-page">
      <div className="row between">
        <div>
          <div className="eyebrow">NUBREL</div>
          <h2>{t("diagnostics")}</h2>
        </div>
        <button type="button" className="icon-button" aria-label={refresh} title={refresh} onClick={onRefresh}>
          <RefreshCw size={17} />
        </button>
      </div>
      {!diagnostic ? (
        <div className="diagnostic-placeholder" role={error ? "alert" : "status"}>
          <p>{t(error ? "diagnostics_unavailable" : "diagnostics_loading")}</p>
          {error && (
            <button type="button" onClick={onRefresh}>
              {refresh}
            </button>
          )}
        </div>
      ) : (
        <>
          {diagnostic.network_stats_timed_out === true && (
            <div className="notice" role="status">
              {t("network_statistics_timeout")}
            </div>
          )}
          <Summary diagnostic={diagnostic} devices={props.devices} t={t} />
          <NetworkTable entries={entries} networks={props.networks} t={t} />
          <AudioColumns diagnostic={diagnostic} entries={entries} t={t} />
          <TransmissionCheck diagnostic={diagnostic} control={props.control} selected={props.selected} voices={props.voices} t={t} />
        </>
      )}
    </div>
  );
}
