import { Check, ChevronDown, ChevronRight, LogOut, RadioTower, Settings, Users, Volume2, X } from "lucide-react";
import { useMemo, useState } from "react";
import { runGuarded } from "../context";
import { changeParticipantVolume, participantVolume } from "../listening";
import { clearTransmitTarget, joinedGroups, participantCount, participantsOf, type Network, type NetworkGroup } from "../networks";
import { usePage } from "../pageContext";
import { onAirByNetwork } from "../transmission";
import type { ServiceObject } from "../service";
import { valueText, type Texts, type Translate } from "../texts/lookup";
import { networkHandlers } from "./networkHandlers";
import "./joinedNetworks.css";

interface JoinedNetworksProps {
  groups: NetworkGroup[];
  selectedId: string | null;
  voices: Record<string, ServiceObject>;
  // The names on air on each network, the member's own among them.
  onAir: Record<string, string[]>;
  currentUserId: string | null;
  participantVolumes: Record<string, number>;
  t: Translate;
  texts: Texts;
  onSelect: (network: Network) => void;
  onClear: () => void;
  onSettings: (network: Network) => void;
  onLeave: (network: Network) => void;
  onParticipantVolume: (participantId: string, value: number) => void;
}

type EntryProps = Omit<JoinedNetworksProps, "groups" | "selectedId"> & {
  network: Network;
  selected: boolean;
  expanded: boolean;
  onToggle: () => void;
};

function Members({ network, currentUserId, participantVolumes, t, onParticipantVolume }: EntryProps) {
  const participants = participantsOf(network);
  return (
    <div className="joined-network-members" aria-live="polite">
      <div className="joined-network-members-title row compact-row">
        <Users size={15} />
        <strong>
          <span className="numeric">{participantCount(network)}</span> {t("network_members")}
        </strong>
      </div>
      {participants.length === 0 ? (
        <p className="muted">{t("no_connected_members")}</p>
      ) : (
        <ul>
          {participants.map((participant) => {
            const id = String(participant.id);
            const name = String(participant.name ?? "");
            const volume = participantVolume(participantVolumes, id);
            return (
              <li key={id}>
                <span className="joined-network-member-name">
                  <span className="dot ok" /> {name}
                  {id === currentUserId && ` · ${t("you")}`}
                </span>
                {id !== currentUserId && (
                  <div className="participant-volume" title={t("participant_volume_help")}>
                    <Volume2 size={14} />
                    <input
                      type="range"
                      min="0"
                      max="2"
                      step="0.05"
                      value={volume}
                      aria-label={`${t("participant_volume")} · ${name}`}
                      onChange={(event) => onParticipantVolume(id, Number(event.target.value))}
                    />
                    <span className="numeric">{Math.round(volume * 100)}%</span>
                  </div>
                )}
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}

function Entry(props: EntryProps) {
  const { network, selected, expanded, onToggle, voices, onAir, t, texts, onSelect, onClear, onSettings, onLeave } = props;
  const id = String(network.id);
  const name = String(network.name ?? "");
  const voice = voices[id];
  const state = typeof voice?.state === "string" ? voice.state : null;
  const connected = state === "CONNECTED";
  const speakers = onAir[id] ?? [];
  const expandText = t(expanded ? "collapse_network" : "expand_network");
  return (
    <div className={selected ? "joined-network-entry selected" : "joined-network-entry"}>
      <div className="joined-network-row">
        <button
          type="button"
          className="joined-network-expand icon-button"
          title={expandText}
          aria-label={`${expandText} · ${name}`}
          aria-expanded={expanded}
          onClick={onToggle}
        >
          {expanded ? <ChevronDown size={16} /> : <ChevronRight size={16} />}
        </button>
        <span className={connected ? "network-activity connected" : "network-activity"}>
          <RadioTower size={19} />
        </span>
        <span className="joined-network-name">
          <strong>{name}</strong>
          <small>{network.broadcast === true ? t("broadcast") : valueText(texts, String(network.scope ?? ""))}</small>
        </span>
        <span className="joined-network-voices">{speakers.length > 0 ? speakers.join(", ") : t("no_speakers")}</span>
        <span className="badge subtle">{network.tx === true ? "RX / TX" : "RX"}</span>
        <span className={connected ? "row compact-row ok" : "row compact-row muted"}>
          <span className="dot" /> {state === null ? t("disconnected") : valueText(texts, state)}
        </span>
        <span className="row compact-row joined-network-actions">
          {selected ? (
            <button type="button" className="small-button selected-target" onClick={onClear}>
              <X size={14} /> {t("clear_tx_target")}
            </button>
          ) : (
            <button type="button" className="small-button" onClick={() => onSelect(network)}>
              <Check size={14} /> {t("select_for_tx")}
            </button>
          )}
          <button type="button" className="icon-button" aria-label={`${t("settings")} · ${name}`} onClick={() => onSettings(network)}>
            <Settings size={15} />
          </button>
          {network.self_leave === true && (
            <button
              type="button"
              className="icon-button danger"
              title={t("leave")}
              aria-label={`${t("leave")} · ${name}`}
              onClick={() => onLeave(network)}
            >
              <LogOut size={15} />
            </button>
          )}
        </span>
      </div>
      {expanded && <Members {...props} />}
    </div>
  );
}

export function JoinedNetworks({ groups, selectedId, ...rest }: JoinedNetworksProps) {
  // Folded again whenever the view is left and shown anew.
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());
  const toggle = (id: string) =>
    setExpanded((open) => {
      const next = new Set(open);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  const { t } = rest;
  if (groups.length === 0) {
    return (
      <section className="panel joined-networks-page">
        <div className="empty">{t("no_joined_networks")}</div>
      </section>
    );
  }
  return (
    <div className="joined-networks-page stack">
      {groups.map((group) => (
        <section key={group.key} className="panel joined-network-group">
          <div className="eyebrow">{t("joined_networks")}</div>
          <div className="row between">
            <h2>{group.label}</h2>
            <span className="badge subtle">{group.items.length}</span>
          </div>
          <div className="joined-network-list">
            {group.items.map((network) => {
              const id = String(network.id);
              return (
                <Entry
                  key={id}
                  {...rest}
                  network={network}
                  selected={id === selectedId}
                  expanded={expanded.has(id)}
                  onToggle={() => toggle(id)}
                />
              );
            })}
          </div>
        </section>
      ))}
    </div>
  );
}

export function JoinedNetworksView() {
  const { ctx, state, t, texts } = usePage();
  const groups = useMemo(
    () => joinedGroups(state.networks, state.operations, texts.general, texts.collaborative),
    [state.networks, state.operations, texts],
  );
  const handlers = networkHandlers(ctx);
  return (
    <JoinedNetworks
      groups={groups}
      selectedId={state.preferences.active_network}
      voices={state.voiceStates}
      onAir={onAirByNetwork(state)}
      currentUserId={typeof state.user?.id === "string" ? state.user.id : null}
      participantVolumes={state.preferences.participant_volumes ?? {}}
      t={t}
      texts={texts}
      onSelect={handlers.onSelect}
      onClear={() => runGuarded(ctx, () => clearTransmitTarget(ctx))}
      onSettings={handlers.onSettings}
      onLeave={handlers.onLeave}
      onParticipantVolume={(id, value) => void changeParticipantVolume(ctx, id, value)}
    />
  );
}
