import { useEffect } from "react";
import { insideShell } from "./bridge";
import { diagnosticsPeriodMs, refreshDiagnostics } from "./diagnostics";
import { repeatAfterSettled } from "./lifecycle";
import { usePage } from "./pageContext";
import { clearSettingsSavedTimer, pollCaptureMeter } from "./settings";
import type { PageState } from "./store";

export function mainShellShown(state: PageState): boolean {
  return state.user !== null && state.preferences.organization !== null && !state.onboarding;
}

// The timers of the settings and diagnostics views: each runs while its view is on screen.
export function useViewTimers(): void {
  const { ctx, state } = usePage();
  const shell = mainShellShown(state);
  const metering = shell && state.view === "settings" && state.settingsTab === "audio";
  const diagnosing = shell && state.view === "diagnostics";

  useEffect(() => (insideShell && metering ? pollCaptureMeter(ctx) : undefined), [ctx, metering]);
  useEffect(
    () => (insideShell && diagnosing ? repeatAfterSettled(() => refreshDiagnostics(ctx), diagnosticsPeriodMs) : undefined),
    [ctx, diagnosing],
  );
  useEffect(() => () => clearSettingsSavedTimer(ctx), [ctx]);
}
