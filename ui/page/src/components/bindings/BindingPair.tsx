import { Keyboard, Plus, X } from "lucide-react";
import { removeBinding, startBindingCapture } from "../../bindingCapture";
import { bindingDevice, bindingLabel, bindingText, bindingsOf } from "../../bindings";
import { runGuarded } from "../../context";
import { bindingNote } from "../../globalShortcuts";
import { usePage } from "../../pageContext";
import "./bindings.css";

const slotLabels = ["primary_binding", "secondary_binding"];

export function BindingPair({ action }: { action: string }) {
  const { ctx, state, t } = usePage();
  const bindings = state.preferences.bindings ?? [];
  const held = bindingsOf(bindings, action);
  const target = state.bindingCapture;
  return (
    <div className="binding-pair">
      {slotLabels.map((labelKey, slot) => {
        const label = t(labelKey);
        const capturing = target?.action === action && target.slot === slot;
        const device = bindingDevice(bindings, action, slot);
        const text = capturing ? t("press_button") : bindingLabel(bindings, action, slot, t);
        const note = bindingNote(state.globalShortcuts, held[slot], t);
        return (
          <div className="binding-slot" key={slot}>
            <span>{label}</span>
            <div className="binding-control">
              <button
                type="button"
                className="row between"
                title={text}
                disabled={slot === 1 && held.length === 0}
                onClick={() => runGuarded(ctx, () => startBindingCapture(ctx, action, slot))}
              >
                <Keyboard size={17} />
                {/* A long device name gives way first; the keys stay readable. */}
                <span className="binding-label">
                  {capturing || device === null ? (
                    <span className="binding-device">{text}</span>
                  ) : (
                    <>
                      <span className="binding-device">{device}</span>
                      <span className="binding-keys"> · {bindingText(bindings, action, slot, t)}</span>
                    </>
                  )}
                </span>
                <Plus size={16} />
              </button>
              {held[slot] && (
                <button
                  type="button"
                  className="icon-button danger"
                  title={t("remove_binding")}
                  aria-label={`${t("remove_binding")} · ${label}`}
                  onClick={() => runGuarded(ctx, () => removeBinding(ctx, state.preferences, action, slot))}
                >
                  <X size={16} />
                </button>
              )}
            </div>
            {note && <small className="binding-note">{note}</small>}
          </div>
        );
      })}
    </div>
  );
}

// Not a <label>: a click on its text would start a capture through the first button.
export function BindingField({ label, action }: { label: string; action: string }) {
  return (
    <div className="binding-field">
      <span>{label}</span>
      <BindingPair action={action} />
    </div>
  );
}
