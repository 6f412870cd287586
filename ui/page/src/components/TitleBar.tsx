import { Copy, Minus, Square, X } from "lucide-react";
import { usePage } from "../pageContext";
import { appVersion } from "../build";
import { windowAction } from "../windowActions";
import { markImage } from "./MarkImage";

// The shell starts a window drag on a press on elements carrying this attribute.
const dragRegion = { "data-nubrel-drag-region": "" };

export function TitleBar() {
  const { ctx, state, t } = usePage();
  const maximizeLabel = t(state.windowMaximized ? "window_restore" : "window_maximize");
  return (
    <header className="window-titlebar" {...dragRegion} onDoubleClick={() => windowAction(ctx, "maximize")}>
      <div className="window-title" {...dragRegion}>
        <img src={markImage} alt="" /> <span {...dragRegion}>NUBREL · {appVersion}</span>
      </div>
      <div className="window-controls" onDoubleClick={(event) => event.stopPropagation()}>
        <button type="button" title={t("window_minimize")} aria-label={t("window_minimize")} onClick={() => windowAction(ctx, "minimize")}>
          <Minus size={16} />
        </button>
        <button type="button" title={maximizeLabel} aria-label={maximizeLabel} onClick={() => windowAction(ctx, "maximize")}>
          {state.windowMaximized ? <Copy size={14} /> : <Square size={14} />}
        </button>
        <button type="button" className="window-close" title={t("close")} aria-label={t("close")} onClick={() => windowAction(ctx, "close")}>
          <X size={16} />
        </button>
      </div>
    </header>
  );
}
