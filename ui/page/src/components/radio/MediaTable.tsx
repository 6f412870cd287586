import { Share2, Trash2 } from "lucide-react";
import { finiteOr, formatDuration, formatGain, formatSize } from "../../radio/format";
import type { RadioMedia } from "../../radio/records";
import { share } from "../../radio/transferFlow";
import type { Translate } from "../../texts/lookup";
import type { ConsoleProps } from "./props";

function sourceText(media: RadioMedia, t: Translate): string {
  if (media.source_type === "YOUTUBE") return "YouTube";
  if (media.source_type === "SHARED") return t("radio_source_shared");
  return t("local_file");
}

function MediaRow({ radio, state, station, t, media }: ConsoleProps & { media: RadioMedia }) {
  const title = String(media.title ?? "");
  const hash = station.current_media_hash;
  const current = typeof hash === "string" && hash !== "" && media.sha256 === hash;
  const gain = finiteOr(media.gain_db, 0);
  const { busy } = state;
  return (
    <tr>
      <td>
        <strong>{title}</strong>
        {current && <small className="gold media-current">{t("current")}</small>}
      </td>
      <td>{sourceText(media, t)}</td>
      <td>{formatDuration(media.duration_ms)}</td>
      <td>{formatSize(media.file_size)}</td>
      <td>
        <div className="media-gain-control">
          <input
            type="range"
            min="-12"
            max="12"
            step="1"
            value={gain}
            aria-label={`${t("radio_media_gain")} · ${title}`}
            title={t("radio_media_gain_help")}
            onChange={(event) => radio.changeGain(media, Number(event.target.value))}
          />
          <span className="numeric">{formatGain(gain)}</span>
        </div>
      </td>
      <td>
        <div className="compact-row media-actions">
          <button type="button" className="small-button primary" disabled={busy} onClick={() => radio.playNow(media)}>
            {t("play_now")}
          </button>
          <button type="button" className="small-button" disabled={busy || state.targetPlaylist === null} onClick={() => radio.addToPlaylist(media)}>
            + {t("radio_add_to_playlist")}
          </button>
          <button type="button" className="small-button" disabled={busy || state.recipient === null} onClick={() => share(radio, media)}>
            <Share2 size={13} /> {t("radio_share")}
          </button>
          <button
            type="button"
            className="small-button danger"
            aria-label={t("delete")}
            title={t("delete")}
            // The media on air stays until the station has stopped.
            disabled={busy || (current && station.playback_state !== "STOPPED")}
            onClick={() => radio.removeMedia(media)}
          >
            <Trash2 size={14} />
          </button>
        </div>
      </td>
    </tr>
  );
}

export function MediaTable(props: ConsoleProps) {
  const { state, t } = props;
  const media = state.library.media;
  return (
    <div className="media-table-wrap">
      <table className="network-table media-table">
        <thead>
          <tr>
            <th>{t("title")}</th>
            <th>{t("source")}</th>
            <th>{t("duration")}</th>
            <th>{t("size")}</th>
            <th title={t("radio_media_gain_help")}>{t("radio_media_gain")}</th>
            <th>{t("actions")}</th>
          </tr>
        </thead>
        <tbody>
          {media.length === 0 ? (
            <tr>
              <td colSpan={6} className="empty">
                {t("empty_radio_library")}
              </td>
            </tr>
          ) : (
            media.map((entry) => <MediaRow key={entry.id} {...props} media={entry} />)
          )}
        </tbody>
      </table>
    </div>
  );
}
