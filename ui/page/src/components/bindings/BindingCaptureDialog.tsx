import { Keyboard } from "lucide-react";
import { useEffect, useRef } from "react";
import { cancelBindingCapture } from "../../bindingCapture";
import { usePage } from "../../pageContext";

const slotLabels = ["primary_binding", "secondary_binding"];

export function BindingCaptureDialog() {
  const { ctx, state, t } = usePage();
  const target = state.bindingCapture;
  const cancel = useRef<HTMLButtonElement>(null);
  const open = target !== null;
  useEffect(() => {
    if (open) cancel.current?.focus();
  }, [open]);
  if (!target) return null;
  const action = target.action === "common" ? t("common_ptt") : target.action;
  return (
    <div className="modal-backdrop">
      <div className="modal panel stack" role="dialog" aria-modal="true" aria-labelledby="binding-title">
        <Keyboard size={32} className="gold" />
        <h2 id="binding-title">{t("press_button")}</h2>
        <p className="muted">
          {action} · {t(slotLabels[target.slot] ?? "primary_binding")}
        </p>
        <p className="muted">{t("shortcut_combination_help")}</p>
        <button type="button" ref={cancel} onClick={() => cancelBindingCapture(ctx)}>
          {t("cancel")}
        </button>
      </div>
    </div>
  );
}
