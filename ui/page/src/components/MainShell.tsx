import { Minimize2 } from "lucide-react";
import { commitPreferences, runGuarded } from "../context";
import { usePage } from "../pageContext";
import { controlStateKey, selectedOrganization } from "../selectors";
import { radioAllowed } from "../service";
import { valueText } from "../texts/lookup";
import { startUpdateInstall } from "../updateFlow";
import { BindingCaptureDialog } from "./bindings/BindingCaptureDialog";
import { DiagnosticsView } from "./diagnostics/DiagnosticsView";
import { ErrorBanner } from "./ErrorBanner";
import { SettingsView } from "./settings/SettingsView";
import { Sidebar } from "./Sidebar";

function Notices() {
  const { ctx, state, t } = usePage();
  if (state.versionTooOld) {
    return (
      <div className="notice" role="alert">
        {t("update_required")}{" "}
        <button type="button" onClick={() => ctx.store.update({ view: "settings" })}>
          {t("update")}
        </button>
      </div>
    );
  }
  if (!state.updateVersion) return null;
  return (
    <div className="notice" role="status">
      {t("update_available")} · {state.updateVersion}{" "}
      <button type="button" disabled={state.busy} onClick={() => startUpdateInstall(ctx)}>
        {t("install_update")}
      </button>
    </div>
  );
}

// Views of later work render into this slot.
function CurrentView() {
  const { state } = usePage();
  if (state.view === "radio" && !radioAllowed(selectedOrganization(state))) return null;
  if (state.view === "settings") return <SettingsView />;
  if (state.view === "diagnostics") return <DiagnosticsView />;
  return <section className="view" data-view={state.view} />;
}

export function MainShell() {
  const { ctx, state, t, texts } = usePage();
  const connected = state.controlState === "CONNECTED";
  const compactLabel = t("compact");
  return (
    <div className="app-shell">
      <Sidebar />
      <main className="main-content">
        <div className="communication-status-panel panel" />
        <div className="page-content">
          <div className="page-header">
            <h1>{t(state.view)}</h1>
            <div className="row">
              <button
                type="button"
                title={compactLabel}
                aria-label={compactLabel}
                disabled={state.busy}
                onClick={() => runGuarded(ctx, () => commitPreferences(ctx, { ...state.preferences, compact: !state.preferences.compact }))}
              >
                <Minimize2 size={16} />
              </button>
              <span className="badge subtle">
                <span className={connected ? "dot ok" : "dot"} /> {valueText(texts, controlStateKey(state))}
              </span>
            </div>
          </div>
          <ErrorBanner />
          <Notices />
          <CurrentView />
        </div>
      </main>
      <BindingCaptureDialog />
    </div>
  );
}
