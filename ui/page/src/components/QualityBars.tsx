import { qualityTextKey } from "../diagnostics";
import "./qualityBars.css";

// A quality of 1 to 3; anything else is brought into that range.
export function qualityLevel(quality: unknown): 1 | 2 | 3 {
  const value = typeof quality === "number" && Number.isFinite(quality) ? Math.round(quality) : 1;
  return Math.min(3, Math.max(1, value)) as 1 | 2 | 3;
}

interface QualityBarsProps {
  quality: unknown;
  t: (key: string) => string;
  className?: string;
}

export function QualityBars({ quality, t, className }: QualityBarsProps) {
  const level = qualityLevel(quality);
  const text = t(qualityTextKey(level));
  const classes = [className, "quality-bars", `quality-${level}`].filter(Boolean).join(" ");
  return (
    <span className={classes} title={text} aria-label={text} role="img">
      {[1, 2, 3].map((bar) => (
        <i key={bar} className={bar <= level ? "lit" : undefined} />
      ))}
    </span>
  );
}
