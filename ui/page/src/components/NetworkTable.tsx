import { Lock, LogOut, Radio, Settings, Users } from "lucide-react";
import { isJoined, isUnavailable, participantCount, type Network } from "../networks";
import { usePage } from "../pageContext";
import type { ServiceObject } from "../service";
import { valueText, type Texts, type Translate } from "../texts/lookup";
import { networkHandlers } from "./networkHandlers";
import "./networks.css";

export interface NetworkHandlers {
  onSelect: (network: Network) => void;
  onJoin: (network: Network) => void;
  onSettings: (network: Network) => void;
  onLeave: (network: Network) => void;
  onParticipants: (network: Network) => void;
}

interface NetworkTableProps extends NetworkHandlers {
  networks: Network[];
  selectedId: string | null;
  voices: Record<string, ServiceObject>;
  t: Translate;
  texts: Texts;
}

function Status({ network, voice, t, texts }: { network: Network; voice: ServiceObject | undefined; t: Translate; texts: Texts }) {
  if (isUnavailable(network)) {
    return (
      <span className="row compact-row">
        <Lock size={14} /> {t("not_assigned")}
      </span>
    );
  }
  if (isJoined(network)) {
    const state = typeof voice?.state === "string" ? voice.state : null;
    return (
      <span className="row compact-row">
        <span className={state === "CONNECTED" ? "dot ok" : "dot"} /> {state === null ? t("connected") : valueText(texts, state)}
      </span>
    );
  }
  return <span className="muted">{t("available")}</span>;
}

function Actions({ network, t, ...handlers }: { network: Network; t: Translate } & NetworkHandlers) {
  const name = String(network.name ?? "");
  const unavailable = isUnavailable(network);
  const joined = isJoined(network);
  const count = participantCount(network);
  return (
    <div className="row compact-row network-actions">
      {!unavailable && network.locked !== true && (
        <button
          type="button"
          className="small-button network-members-button"
          title={t("show_network_members")}
          aria-label={`${name} · ${count} ${t("network_members")}`}
          onClick={() => handlers.onParticipants(network)}
        >
          <Users size={14} />
          <span className="numeric">{count}</span>
        </button>
      )}
      {!joined && network.joinable === true && (
        <button type="button" className="small-button" onClick={() => handlers.onJoin(network)}>
          {t("join")}
        </button>
      )}
      {joined && (
        <button type="button" className="icon-button" aria-label={`${t("settings")} · ${name}`} onClick={() => handlers.onSettings(network)}>
          <Settings size={15} />
        </button>
      )}
      {joined && network.self_leave === true && (
        <button
          type="button"
          className="icon-button danger"
          title={t("leave")}
          aria-label={`${t("leave")} · ${name}`}
          onClick={() => handlers.onLeave(network)}
        >
          <LogOut size={15} />
        </button>
      )}
      {unavailable && <Lock size={15} aria-label={t("not_assigned")} role="img" />}
    </div>
  );
}

export function NetworkTable({ networks, selectedId, voices, t, texts, ...handlers }: NetworkTableProps) {
  if (networks.length === 0) return <div className="empty network-empty">{t("no_networks")}</div>;
  return (
    <div className="network-table-wrap">
      <table className="network-table">
        <thead>
          <tr>
            {["network", "policy", "permissions", "audio_policy", "priority", "status", "actions"].map((key) => (
              <th key={key}>{t(key)}</th>
            ))}
          </tr>
        </thead>
        <tbody>
          {networks.map((network) => {
            const id = String(network.id);
            const unavailable = isUnavailable(network);
            const joined = isJoined(network);
            const classes = [id === selectedId ? "selected" : "", unavailable ? "locked-network" : ""].filter(Boolean).join(" ");
            return (
              <tr
                key={id}
                className={classes || undefined}
                onDoubleClick={() => {
                  if (joined && !unavailable) handlers.onSelect(network);
                }}
              >
                <td>
                  <button
                    type="button"
                    className="network-name-button"
                    disabled={unavailable || !joined}
                    onClick={() => handlers.onSelect(network)}
                  >
                    <Radio size={15} />
                    <span>
                      <strong>{String(network.name ?? "")}</strong>
                      {network.radio === true && <small>{t("radio_station")}</small>}
                    </span>
                  </button>
                </td>
                <td>
                  <span className="badge subtle">{valueText(texts, String(network.policy ?? ""))}</span>
                </td>
                <td>{joined ? (network.tx === true ? "RX / TX" : "RX") : <span className="muted">—</span>}</td>
                <td>{valueText(texts, String(network.audio_policy ?? ""))}</td>
                <td>{String(network.priority ?? "")}</td>
                <td>
                  <Status network={network} voice={voices[id]} t={t} texts={texts} />
                </td>
                <td>
                  <Actions network={network} t={t} {...handlers} />
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}

// The table with the page's transmit selection, voice states and row actions.
export function PageNetworkTable({ networks }: { networks: Network[] }) {
  const { ctx, state, t, texts } = usePage();
  return (
    <NetworkTable
      networks={networks}
      selectedId={state.preferences.active_network}
      voices={state.voiceStates}
      t={t}
      texts={texts}
      {...networkHandlers(ctx)}
    />
  );
}
