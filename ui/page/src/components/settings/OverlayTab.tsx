import { Monitor } from "lucide-react";
import { runGuarded } from "../../context";
import { usePage } from "../../pageContext";
import type { OverlayOptions } from "../../preferences";
import { applyOverlayOptions, isCustomizingOverlay, overlayOptionsOf, setOverlayShown, toggleOverlayCustomizing } from "../../settings";
import { Check } from "./Check";
import { Slider } from "./Slider";

interface ColourProps {
  label: string;
  value: string;
  disabled: boolean;
  onChange: (value: string) => void;
}

function Colour({ label, value, disabled, onChange }: ColourProps) {
  return (
    <label>
      {label}
      <input type="color" value={value} disabled={disabled} onChange={(event) => onChange(event.target.value)} />
    </label>
  );
}

interface ShownColourProps extends ColourProps {
  toggleLabel: string;
  shown: boolean;
  onToggle: (shown: boolean) => void;
}

// A colour that can be switched off: while it is, its picker rests.
function ShownColour({ toggleLabel, shown, onToggle, disabled, ...colour }: ShownColourProps) {
  return (
    <div className="overlay-color-option">
      <Colour {...colour} disabled={disabled || !shown} />
      <Check className="overlay-visibility-toggle" label={toggleLabel} checked={shown} disabled={disabled} onChange={onToggle} />
    </div>
  );
}

export function OverlayTab() {
  const { ctx, state, t } = usePage();
  const copy = state.preferences;
  const options = overlayOptionsOf(copy);
  const customizing = isCustomizingOverlay(copy);
  const locked = !customizing;
  const hidden = copy.overlay === "HIDDEN";
  const change = (fields: Partial<OverlayOptions>) => applyOverlayOptions(ctx, copy, { ...options, ...fields, locked: false });
  // The native side reads positions as whole numbers only.
  const changePosition = (axis: "x" | "y", text: string) => {
    const value = Number(text);
    if (text.trim() !== "" && Number.isFinite(value)) change({ [axis]: Math.round(value) });
  };

  return (
    <div className="stack">
      <Check
        label={t("overlay_enabled")}
        checked={!hidden}
        onChange={(shown) => runGuarded(ctx, () => setOverlayShown(ctx, copy, shown))}
      />
      <div className="field">
        <span className="field-label">{t("overlay_dimensions")}</span>
        <span className="overlay-dimensions">
          {Math.round(options.width)} × {Math.round(options.height)} px
        </span>
        <small className="muted">{t("overlay_resize_help")}</small>
      </div>
      <Slider
        label={`${t("overlay_text_size")} · ${Math.round(options.text_scale * 100)} %`}
        min="0.5"
        max="2.5"
        step="0.05"
        value={options.text_scale}
        disabled={locked}
        onChange={(text_scale) => change({ text_scale })}
      />
      <Slider
        label={`${t("overlay_opacity")} · ${Math.round(options.opacity * 100)} %`}
        min="0.2"
        max="1"
        step="0.05"
        value={options.opacity}
        disabled={locked}
        onChange={(opacity) => change({ opacity })}
      />
      <div className="two-columns">
        {(["x", "y"] as const).map((axis) => (
          <label key={axis}>
            {t(`overlay_${axis}`)}
            <input
              type="number"
              min="-32768"
              max="32768"
              step="1"
              value={options[axis]}
              disabled={locked}
              onChange={(event) => changePosition(axis, event.target.value)}
            />
          </label>
        ))}
      </div>
      <div className="overlay-color-grid">
        <ShownColour
          label={t("overlay_background")}
          value={options.background}
          disabled={locked}
          onChange={(background) => change({ background })}
          toggleLabel={t("overlay_show_background")}
          shown={options.show_background !== false}
          onToggle={(show_background) => change({ show_background })}
        />
        <Colour label={t("overlay_text")} value={options.text} disabled={locked} onChange={(text) => change({ text })} />
        <ShownColour
          label={t("overlay_border")}
          value={options.border}
          disabled={locked}
          onChange={(border) => change({ border })}
          toggleLabel={t("overlay_show_border")}
          shown={options.show_border !== false}
          onToggle={(show_border) => change({ show_border })}
        />
      </div>
      <label>
        {t("overlay_font")}
        <select value={options.font ?? "sans"} disabled={locked} onChange={(event) => change({ font: event.target.value })}>
          <option value="sans">Sans serif</option>
          <option value="serif">Serif</option>
          <option value="monospace">Monospace</option>
        </select>
      </label>
      <button
        type="button"
        className={customizing ? "primary row" : "row"}
        disabled={hidden || state.busy}
        onClick={() => runGuarded(ctx, () => toggleOverlayCustomizing(ctx, copy))}
      >
        <Monitor size={17} />
        {t(customizing ? "overlay_customize_done" : "overlay_customize")}
      </button>
    </div>
  );
}
