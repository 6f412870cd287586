import { ArrowLeft } from "lucide-react";
import { runGuarded } from "../context";
import { networkSettingsFor, saveNetworkSettings, type ListeningChange } from "../listening";
import { networkById } from "../networks";
import { usePage } from "../pageContext";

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
        <label>
          <span>
            {t("volume")} · <span className="figures">{Number(settings.gain).toFixed(2)}×</span>
          </span>
          <input type="range" min="0" max="6" step="0.1" value={settings.gain} onChange={(event) => save({ gain: Number(event.target.value) })} />
        </label>
        <p className="muted">{t("network_volume_help")}</p>
        <label>
          {t("pan")}
          <input type="range" min="-1" max="1" step="0.1" value={settings.pan} onChange={(event) => save({ pan: Number(event.target.value) })} />
        </label>
        <label className="check">
          <input type="checkbox" checked={settings.muted} onChange={(event) => save({ muted: event.target.checked })} />
          {t("local_mute")}
        </label>
        <label>
          {t("dedicated_ptt")}
          <div className="binding-pair" data-action={bindingKey} />
        </label>
        <p className="muted">{t("remember_binding")}</p>
      </div>
    </div>
  );
}
