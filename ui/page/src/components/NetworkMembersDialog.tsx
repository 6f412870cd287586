import { Users, X } from "lucide-react";
import { isJoined, networkById, participantCount, participantsOf } from "../networks";
import { usePage } from "../pageContext";

export function NetworkMembersDialog() {
  const { ctx, state, t } = usePage();
  const network = networkById(state.networks, state.membersNetworkId);
  if (!network || network.locked === true || !(isJoined(network) || network.joinable === true)) return null;
  const close = () => ctx.store.update({ membersNetworkId: null });
  const participants = participantsOf(network);
  return (
    <div className="modal-backdrop">
      <div role="dialog" aria-modal="true" aria-labelledby="network-members-title" className="modal panel stack network-members-modal">
        <div className="row between">
          <div>
            <div className="eyebrow">{t("network_members")}</div>
            <h2 id="network-members-title">{String(network.name ?? "")}</h2>
          </div>
          <button type="button" className="icon-button" aria-label={t("close")} onClick={close}>
            <X size={18} />
          </button>
        </div>
        <p className="muted">
          <span className="numeric">{participantCount(network)}</span> {t("network_members")}
        </p>
        {participants.length > 0 ? (
          <ul className="network-members-list">
            {participants.map((participant) => (
              <li key={String(participant.id)} className="row">
                <Users size={15} /> {String(participant.name ?? "")}
              </li>
            ))}
          </ul>
        ) : (
          <p className="muted">{t("no_connected_members")}</p>
        )}
        <button type="button" onClick={close}>
          {t("close")}
        </button>
      </div>
    </div>
  );
}
