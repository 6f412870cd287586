import { useMemo } from "react";
import { communicationsNetworks } from "../networks";
import { usePage } from "../pageContext";
import type { CommunicationsTab } from "../store";
import { valueText } from "../texts/lookup";
import { PageNetworkTable } from "./NetworkTable";

const tabs: CommunicationsTab[] = ["GENERAL", "COLLABORATIVE"];

export function CommunicationsView() {
  const { ctx, state, t, texts } = usePage();
  const tab = state.communicationsTab;
  const networks = useMemo(() => communicationsNetworks(state.networks, tab), [state.networks, tab]);
  return (
    <section className="panel network-list-panel">
      <div className="eyebrow">{t("communications")}</div>
      <h2>{t("networks")}</h2>
      <div className="network-tabs row">
        {tabs.map((entry) => (
          <button
            key={entry}
            type="button"
            className={entry === tab ? "active" : undefined}
            onClick={() => ctx.store.update({ communicationsTab: entry })}
          >
            {valueText(texts, entry)}
          </button>
        ))}
      </div>
      <PageNetworkTable networks={networks} />
    </section>
  );
}
