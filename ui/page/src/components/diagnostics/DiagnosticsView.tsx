import { refreshDiagnostics } from "../../diagnostics";
import { usePage } from "../../pageContext";
import { activeNetwork } from "../../selectors";
import { DiagnosticsPanel } from "./DiagnosticsPanel";

export function DiagnosticsView() {
  const { ctx, state, t } = usePage();
  return (
    <DiagnosticsPanel
      diagnostic={state.diagnostics}
      error={state.diagnosticsFailed}
      networks={state.networks}
      devices={state.devices}
      control={state.controlState}
      selected={activeNetwork(state)}
      voices={state.voiceStates}
      t={t}
      onRefresh={() => void refreshDiagnostics(ctx)}
    />
  );
}
