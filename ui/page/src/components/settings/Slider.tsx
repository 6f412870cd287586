interface SliderProps {
  label: string;
  min: string;
  max: string;
  step: string;
  value: number;
  onChange: (value: number) => void;
  disabled?: boolean;
  help?: string;
}

// A range input inside its label, which carries the current value in its text.
export function Slider({ label, min, max, step, value, onChange, disabled, help }: SliderProps) {
  return (
    <label>
      {label}
      <input type="range" min={min} max={max} step={step} value={value} disabled={disabled} onChange={(event) => onChange(Number(event.target.value))} />
      {help && <small className="muted">{help}</small>}
    </label>
  );
}
