import { usePage } from "../../pageContext";
import { localEdit } from "../../settings";
import { Check } from "./Check";

const switches = ["high_contrast", "reduced_motion", "compact", "share_diagnostics"] as const;

export function InterfaceTab() {
  const { ctx, state, t } = usePage();
  const copy = state.preferences;
  return (
    <div className="stack">
      <label>
        {t("language")}
        <select value={copy.language} onChange={(event) => localEdit(ctx, copy, { language: event.target.value })}>
          <option value="fr">Français</option>
          <option value="en">English</option>
        </select>
      </label>
      {switches.map((key) => (
        <Check key={key} label={t(key)} checked={copy[key] === true} onChange={(checked) => localEdit(ctx, copy, { [key]: checked })} />
      ))}
    </div>
  );
}
