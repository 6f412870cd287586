import { Check, CircleCheck, Download, X } from "lucide-react";
import { formatDuration } from "../../radio/format";
import { downloadableLeft, entryKey, entryNumber, type YoutubeEntry } from "../../radio/youtube";
import { closeDialog, downloadAll, downloadEntry } from "../../radio/youtubeImport";
import type { ConsoleProps } from "./props";
import { Spinner } from "./Spinner";
import { ToolDownload } from "./ToolDownload";

function EntryButton({ radio, state, t, entry }: ConsoleProps & { entry: YoutubeEntry }) {
  const { entryStates, batchRunning } = state.youtube;
  const entryState = entryStates[entryKey(entry)];
  const anyLoading = Object.values(entryStates).includes("loading");
  const className = ["small-button", "youtube-entry-download", entryState === "done" && "ok", entryState === "error" && "danger"].filter(Boolean).join(" ");
  return (
    <button
      type="button"
      className={className}
      disabled={state.busy || batchRunning || !entry.url || anyLoading || entryState === "done"}
      onClick={() => downloadEntry(radio, entry)}
    >
      {entryState === "loading" ? (
        <>
          <Spinner size={13} /> {t("youtube_preloading")}
        </>
      ) : entryState === "done" ? (
        <>
          <Check size={13} /> {t("youtube_preloaded")}
        </>
      ) : (
        <>
          <Download size={13} /> {t("preload")}
        </>
      )}
    </button>
  );
}

function EntryRow(props: ConsoleProps & { entry: YoutubeEntry; position: number }) {
  const { state, t, entry, position } = props;
  const { analysing, entryStates } = state.youtube;
  let mark = <CircleCheck size={18} className="ok" />;
  if (analysing) mark = <Spinner label={t("youtube_analyzing")} />;
  else if (entryStates[entryKey(entry)] === "loading") mark = <Spinner label={t("youtube_preloading")} />;
  return (
    <li className="youtube-playlist-entry">
      <span className="youtube-entry-state">{mark}</span>
      <span className="numeric muted">{entryNumber(entry, position)}</span>
      <span className="youtube-entry-text">
        <strong>{String(entry.title ?? "")}</strong>
        <small className="muted">{formatDuration(entry.duration_ms)}</small>
      </span>
      {!analysing && <EntryButton {...props} />}
    </li>
  );
}

export function YoutubePlaylistDialog(props: ConsoleProps) {
  const { radio, state, t } = props;
  const { dialogOpen, analysing, metadata, entries, entryStates, playlistTitle, batchRunning } = state.youtube;
  if (!dialogOpen) return null;
  const done = entries.filter((entry) => entryStates[entryKey(entry)] === "done").length;
  return (
    // The backdrop does not close the dialog: the downloads go on behind it.
    <div className="modal-backdrop">
      <section className="panel modal youtube-playlist-modal" role="dialog" aria-modal="true" aria-labelledby="youtube-playlist-title">
        <div className="row between">
          <div>
            <div className="eyebrow">{t("youtube_playlist_analysis")}</div>
            <h2 id="youtube-playlist-title">{playlistTitle || t("youtube_playlist_videos")}</h2>
          </div>
          <button type="button" className="icon-button" aria-label={t("close")} onClick={() => closeDialog(radio)}>
            <X size={18} />
          </button>
        </div>
        <p className="muted">{analysing ? t("youtube_playlist_analysis_help") : `${entries.length} ${t("items")}`}</p>
        <ol className="youtube-playlist-list" aria-live="polite">
          {entries.map((entry, position) => (
            <EntryRow key={`${entryKey(entry)}#${position}`} {...props} entry={entry} position={position} />
          ))}
        </ol>
        <ToolDownload state={state} t={t} />
        {analysing && entries.length === 0 && (
          <div className="row muted">
            <Spinner /> {t("youtube_analyzing")}
          </div>
        )}
        {!analysing && metadata && (
          <div className="youtube-playlist-footer">
            <span className="numeric muted">
              {done} / {entries.length} · {t("youtube_preloaded")}
            </span>
            <div className="row">
              <button type="button" onClick={() => closeDialog(radio)}>
                {t("close")}
              </button>
              <button
                type="button"
                className="primary"
                disabled={state.busy || batchRunning || !downloadableLeft(entries, entryStates)}
                onClick={() => downloadAll(radio)}
              >
                {batchRunning ? <Spinner /> : <Download size={16} />} {t("download_all")}
              </button>
            </div>
          </div>
        )}
      </section>
    </div>
  );
}
