import { usePage } from "../../pageContext";
import type { PttMode } from "../../preferences";
import { localEdit } from "../../settings";
import { BindingField } from "../bindings/BindingPair";
import { Check } from "./Check";

export function ControlsTab() {
  const { ctx, state, t } = usePage();
  const copy = state.preferences;
  return (
    <div className="stack">
      <label>
        {t("common_ptt")}
        <select aria-label={t("common_ptt")} value={copy.mode} onChange={(event) => localEdit(ctx, copy, { mode: event.target.value as PttMode })}>
          <option value="HOLD">{t("hold")}</option>
          <option value="TOGGLE">{t("toggle")}</option>
        </select>
      </label>
      <Check
        label={t("network_change_sound")}
        checked={copy.network_change_sound === true}
        onChange={(checked) => localEdit(ctx, copy, { network_change_sound: checked })}
      />
      <BindingField label={t("common_ptt")} action="common" />
      <BindingField label={t("next")} action="next" />
      <BindingField label={t("previous")} action="previous" />
    </div>
  );
}
