import { Download } from "lucide-react";
import { formatDuration } from "../../radio/format";
import { analyze, preload, setAddress } from "../../radio/youtubeImport";
import type { ConsoleProps } from "./props";
import { Spinner } from "./Spinner";
import { ToolDownload } from "./ToolDownload";
import { YoutubeMark } from "./YoutubeMark";

export function YoutubeImport({ radio, state, t }: ConsoleProps) {
  const { address, analysing, batchRunning, dialogOpen, metadata } = state.youtube;
  const { busy } = state;
  return (
    <div className="youtube-import">
      <div className="youtube-import-row">
        <YoutubeMark />
        <input
          type="url"
          aria-label="YouTube"
          placeholder="https://www.youtube.com/watch?v=…"
          value={address}
          disabled={analysing || batchRunning || busy}
          onChange={(event) => setAddress(radio, event.target.value)}
        />
        <button
          type="button"
          className="youtube-analysis-button"
          disabled={busy || analysing || batchRunning || address.trim() === ""}
          onClick={() => analyze(radio)}
        >
          {t("analyze")}
          {analysing && !dialogOpen && <Spinner label={t("youtube_analyzing")} />}
        </button>
      </div>
      <ToolDownload state={state} t={t} />
      {metadata && (
        <div className="youtube-preview">
          <div>
            <strong>{String(metadata.title ?? "")}</strong>
            <small className="muted">
              {metadata.is_playlist === true && `${metadata.entry_count ?? 0} ${t("items")} · `}
              {formatDuration(metadata.duration_ms)} · {t("best_audio")}
            </small>
          </div>
          <button type="button" className="primary" disabled={busy || batchRunning} onClick={() => preload(radio)}>
            <Download size={16} /> {t("preload")}
          </button>
        </div>
      )}
    </div>
  );
}
