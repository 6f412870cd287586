import { Minimize2 } from "lucide-react";
import { useLayoutEffect, useRef, type RefObject } from "react";
import { commitPreferences, runGuarded } from "../context";
import { usePage } from "../pageContext";
import { connectionStatusKey, selectedOrganization } from "../selectors";
import { radioAllowed } from "../service";
import { valueText } from "../texts/lookup";
import { startUpdateInstall } from "../updateFlow";
import { BindingCaptureDialog } from "./bindings/BindingCaptureDialog";
import { CommunicationsView } from "./CommunicationsView";
import { DiagnosticsView } from "./diagnostics/DiagnosticsView";
import { ErrorBanner } from "./ErrorBanner";
import { JoinedNetworksView } from "./JoinedNetworks";
import { NetworkMembersDialog } from "./NetworkMembersDialog";
import { NetworkSettingsDialog } from "./NetworkSettingsDialog";
import { OperationsView } from "./OperationsView";
import { RadioView } from "./radio/RadioView";
import { SettingsView } from "./settings/SettingsView";
import { Sidebar } from "./Sidebar";
import { CommunicationStatus } from "./TransmissionBar";

function Notices() {
  const { state, t } = usePage();
  return (
    <>
      {state.sessionNotKept && (
        <div className="notice" role="status">
          {t("session_not_kept")}
        </div>
      )}
      <UpdateNotice />
    </>
  );
}

function UpdateNotice() {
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

function CurrentView() {
  const { state } = usePage();
  switch (state.view) {
    case "communications":
      return <CommunicationsView />;
    case "operation":
      return <OperationsView />;
    case "joined_networks":
      return <JoinedNetworksView />;
    case "settings":
      return <SettingsView />;
    case "diagnostics":
      return <DiagnosticsView />;
    case "radio":
      return radioAllowed(selectedOrganization(state)) ? <RadioView /> : null;
  }
}

// A view opens at its top, not where the one before it was scrolled to.
function useScrollTopOnViewChange(view: string): RefObject<HTMLElement | null> {
  const main = useRef<HTMLElement>(null);
  useLayoutEffect(() => {
    main.current?.scrollTo(0, 0);
    main.current?.querySelector(".page-content")?.scrollTo(0, 0);
  }, [view]);
  return main;
}

export function MainShell() {
  const { ctx, state, t, texts } = usePage();
  const main = useScrollTopOnViewChange(state.view);
  const status = connectionStatusKey(state);
  const connected = status === "connected";
  const compactLabel = t("compact");
  // Only the page content scrolls under the radio's on-air panel.
  const radioShown = state.view === "radio" && radioAllowed(selectedOrganization(state));
  return (
    <div className="app-shell">
      <Sidebar />
      <main ref={main} className={radioShown ? "main-content radio-main" : "main-content"}>
        <CommunicationStatus />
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
                <span className={connected ? "dot ok" : "dot"} /> {valueText(texts, status)}
              </span>
            </div>
          </div>
          <ErrorBanner />
          <Notices />
          <CurrentView />
        </div>
      </main>
      <NetworkSettingsDialog />
      <NetworkMembersDialog />
      {/* Last, so that a capture started from the network settings stays on top. */}
      <BindingCaptureDialog />
    </div>
  );
}
