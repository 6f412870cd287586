import { LoaderCircle } from "lucide-react";

export function Spinner({ label, size = 16 }: { label?: string; size?: number }) {
  return label ? (
    <LoaderCircle className="analysis-spinner" size={size} role="img" aria-label={label} />
  ) : (
    <LoaderCircle className="analysis-spinner" size={size} />
  );
}
