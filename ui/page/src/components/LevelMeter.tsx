import { useCaptureLevel } from "../pageContext";
import { gaugePosition } from "../settings";

// The microphone's live level on the same -100 to 0 dB scale as the voice-activation gauge.
export function LevelMeter({ className, label }: { className?: string; label: string }) {
  const { dbfs, active } = useCaptureLevel();
  return <meter className={className} min={0} max={100} value={active ? gaugePosition(dbfs) : 0} aria-label={label} />;
}
