import { Activity, Check, Keyboard, Mic, Monitor, Settings, type LucideIcon } from "lucide-react";
import { runGuarded } from "../../context";
import { usePage } from "../../pageContext";
import { saveSettings } from "../../settings";
import type { SettingsTab } from "../../store";
import { AudioTab } from "./AudioTab";
import { ControlsTab } from "./ControlsTab";
import { InterfaceTab } from "./InterfaceTab";
import { OverlayTab } from "./OverlayTab";
import { UpdatesTab } from "./UpdatesTab";
import "./settings.css";

const tabs: { id: SettingsTab; icon: LucideIcon }[] = [
  { id: "audio", icon: Mic },
  { id: "controls", icon: Keyboard },
  { id: "interface", icon: Settings },
  { id: "overlay", icon: Monitor },
  { id: "updates", icon: Activity },
];

// Tabs whose controls are local edits, stored by the save button.
const savedTabs: readonly SettingsTab[] = ["audio", "controls", "interface"];

function TabContent({ tab }: { tab: SettingsTab }) {
  switch (tab) {
    case "audio":
      return <AudioTab />;
    case "controls":
      return <ControlsTab />;
    case "interface":
      return <InterfaceTab />;
    case "overlay":
      return <OverlayTab />;
    case "updates":
      return <UpdatesTab />;
  }
}

export function SettingsView() {
  const { ctx, state, t } = usePage();
  const current = state.settingsTab;
  const Icon = tabs.find((tab) => tab.id === current)?.icon ?? Mic;
  return (
    <div className="settings-page">
      <div className="settings-tabs" role="group" aria-label={t("settings")}>
        {tabs.map(({ id }) => (
          <button
            key={id}
            type="button"
            className={id === current ? "active" : undefined}
            onClick={() => ctx.store.update({ settingsTab: id })}
          >
            {t(`settings_${id}`)}
          </button>
        ))}
      </div>
      <div className="panel settings-content stack">
        <h2 className="row">
          <Icon size={20} />
          {t(`settings_${current}`)}
        </h2>
        <TabContent tab={current} />
        {savedTabs.includes(current) && (
          <>
            <hr />
            <div className="settings-save-row row">
              <button
                type="button"
                className="primary"
                disabled={state.busy}
                onClick={() => runGuarded(ctx, () => saveSettings(ctx, state.preferences, current))}
              >
                {t("save")}
              </button>
              {state.settingsSaved && (
                <span className="settings-saved row" role="status">
                  <Check size={15} />
                  {t("settings_saved")}
                </span>
              )}
            </div>
          </>
        )}
      </div>
    </div>
  );
}
