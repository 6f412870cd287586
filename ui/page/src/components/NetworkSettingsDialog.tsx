import { ArrowLeft } from "lucide-react";
import { runGuarded } from "../context";
import { networkSettingsFor, saveNetworkSettings, type ListeningChange } from "../listening";
import { networkById } from "../networks";
import { usePage } from "../pageContext";
import { BindingField } from "./bindings/BindingPair";
import { Check } from "./settings/Check";
import { Slider } from "./settings/Slider";
import "./joinedNetworks.css";

export function NetworkSettingsDialog() {
  const { ctx, state, t } = usePage();
  const network = networkById(state.networks, state.settingsNetworkId);
  if (!network) return null;
  const bindingKey = String(network.binding_key ?? "");
  const settings = networkSettingsFor(state.preferences, bindingKey);
  const save = (change: ListeningChange) => void runGuarded(ctx, () => saveNetworkSettings(ctx, bindingKey, change));
  return (
    <div className="modal-backdrop">
      <div role="dialog" aria-modal="true" aria-labelledby="network-title" className="modal panel stack network-settings-modal">
        <div className="row between">
          <h2 id="network-title">{String(network.name ?? "")}</h2>
          <button type="button" onClick={() => ctx.store.update({ settingsNetworkId: null })}>
            <ArrowLeft size={18} /> {t("back")}
          </button>
        </div>
        <Slider
          label={`${t("volume")} · ${Number(settings.gain).toFixed(2)}×`}
          min="0"
          max="6"
          step="0.1"
          value={settings.gain}
          onChange={(gain) => save({ gain })}
        />
        <p className="muted">{t("network_volume_help")}</p>
        <Slider label={t("pan")} min="-1" max="1" step="0.1" value={settings.pan} onChange={(pan) => save({ pan })} />
        <Check label={t("local_mute")} checked={settings.muted} onChange={(muted) => save({ muted })} />
        <BindingField label={t("dedicated_ptt")} action={bindingKey} />
        <p className="muted">{t("remember_binding")}</p>
      </div>
    </div>
  );
}
