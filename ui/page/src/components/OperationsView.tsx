import { Check, ChevronRight, Lock, LogOut } from "lucide-react";
import { useMemo } from "react";
import { runGuarded } from "../context";
import { chooseOperation, joinOperation, leaveOperation, operationNetworks, operationStatus, type Operation } from "../networks";
import { usePage } from "../pageContext";
import { valueText } from "../texts/lookup";
import { PageNetworkTable } from "./NetworkTable";

function OperationCard({ operation, current }: { operation: Operation; current: boolean }) {
  const { ctx, state, t, texts } = usePage();
  const status = operationStatus(operation);
  const name = String(operation.name ?? "");
  const label = status.approved || status.pending ? valueText(texts, status.label) : t(status.label);
  const select = () =>
    runGuarded(ctx, () => (status.approved ? chooseOperation(ctx, operation) : joinOperation(ctx, operation)));
  let icon = <Lock size={15} />;
  if (current) icon = <Check size={16} />;
  else if (status.approved) icon = <ChevronRight size={15} />;
  return (
    <div className={current ? "operation-card selected" : "operation-card"}>
      <button
        type="button"
        className="operation-card-select"
        disabled={!status.live || status.pending || state.busy}
        onClick={select}
      >
        <span>
          <strong>{name}</strong>
          <small>
            {valueText(texts, String(operation.state ?? ""))} · {valueText(texts, String(operation.access_policy ?? ""))} · {label}
          </small>
        </span>
        {icon}
      </button>
      {status.approved && (
        <button
          type="button"
          className="operation-leave icon-button danger"
          title={t("leave_operation")}
          aria-label={`${t("leave_operation")} · ${name}`}
          disabled={state.busy}
          onClick={() => runGuarded(ctx, () => leaveOperation(ctx, operation))}
        >
          <LogOut size={15} />
        </button>
      )}
    </div>
  );
}

export function OperationsView() {
  const { state, t } = usePage();
  const currentId = state.preferences.operation;
  const current = state.operations.find((operation) => operation.id === currentId);
  const networks = useMemo(() => operationNetworks(state.networks, currentId), [state.networks, currentId]);
  return (
    <div className="stack">
      <section className="panel operation-selector">
        <div className="eyebrow">{t("operation")}</div>
        <h2>{current ? String(current.name ?? "") : t("operations")}</h2>
        <p className="muted">{t("operation_intro")}</p>
        <div className="operation-cards">
          {state.operations.map((operation) => (
            <OperationCard key={String(operation.id)} operation={operation} current={operation.id === currentId} />
          ))}
        </div>
      </section>
      {currentId !== null && (
        <section className="panel network-list-panel">
          <div className="eyebrow">{t("operation_networks")}</div>
          <div className="row between">
            <h2>{current ? String(current.name ?? "") : ""}</h2>
            <span className="badge subtle">
              {networks.length} {t("networks")}
            </span>
          </div>
          <PageNetworkTable networks={networks} />
        </section>
      )}
    </div>
  );
}
