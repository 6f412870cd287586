import { useEffect } from "react";
import { insideShell } from "./bridge";
import { followCaptureMeter } from "./captureMeter";
import { diagnosticsPeriodMs, refreshDiagnostics } from "./diagnostics";
import { repeatAfterSettled } from "./lifecycle";
import { usePage } from "./pageContext";
import { clearSettingsSavedTimer } from "./settings";
import type { PageState } from "./store";

// Signed in with an organisation: the set-up screen or the main shell, each with a microphone meter.
function organizationShown(state: PageState): boolean {
  return state.user !== null && state.preferences.organization !== null;
}

export function mainShellShown(state: PageState): boolean {
  return organizationShown(state) && !state.onboarding;
}

// The timers of what is on screen: the microphone meter and the diagnostics view.
export function useViewTimers(): void {
  const { ctx, state } = usePage();
  const metering = organizationShown(state);
  const diagnosing = mainShellShown(state) && state.view === "diagnostics";

  useEffect(() => (insideShell && metering ? followCaptureMeter(ctx) : undefined), [ctx, metering]);
  useEffect(
    () => (insideShell && diagnosing ? repeatAfterSettled(() => refreshDiagnostics(ctx), diagnosticsPeriodMs) : undefined),
    [ctx, diagnosing],
  );
  useEffect(() => () => clearSettingsSavedTimer(ctx), [ctx]);
}
