import { usePage } from "../../pageContext";
import { checkForUpdate, startUpdateInstall } from "../../updateFlow";

export function UpdatesTab() {
  const { ctx, state, t } = usePage();
  return (
    <div className="row">
      <button type="button" disabled={state.busy} onClick={() => checkForUpdate(ctx)}>
        {t("update")}
      </button>
      {state.updateVersion && (
        <button type="button" className="primary" disabled={state.busy} onClick={() => startUpdateInstall(ctx)}>
          {t("install_update")} · {state.updateVersion}
        </button>
      )}
    </div>
  );
}
