import { ArrowDown, ArrowUp, Play, Repeat, Trash2, Upload } from "lucide-react";
import { formatDuration } from "../../radio/format";
import { mediaById, type RadioPlaylist } from "../../radio/records";
import type { ConsoleProps } from "./props";
import { SectionHead } from "./SectionHead";

function PlaylistItems({ radio, state, t, playlist }: ConsoleProps & { playlist: RadioPlaylist }) {
  const { busy } = state;
  if (playlist.items.length === 0) return <p className="muted playlist-empty">{t("radio_playlist_empty")}</p>;
  const last = playlist.items.length - 1;
  return (
    <ol className="playlist-items">
      {playlist.items.map((mediaId, index) => {
        const media = mediaById(state.library, mediaId);
        return (
          <li key={`${index}:${mediaId}`} className="playlist-item">
            <div className="playlist-item-text">
              <strong>
                {index + 1}. {media ? String(media.title ?? "") : t("radio_media_not_found")}
              </strong>
              <small className="muted">{media ? formatDuration(media.duration_ms) : "—"}</small>
            </div>
            <div className="compact-row playlist-item-actions">
              <button type="button" className="small-button" aria-label={t("move_up")} title={t("move_up")} disabled={busy || index === 0} onClick={() => radio.moveItem(playlist, index, -1)}>
                <ArrowUp size={14} />
              </button>
              <button type="button" className="small-button" aria-label={t("move_down")} title={t("move_down")} disabled={busy || index === last} onClick={() => radio.moveItem(playlist, index, 1)}>
                <ArrowDown size={14} />
              </button>
              {media && (
                <button type="button" className="small-button primary" disabled={busy} onClick={() => radio.playPlaylist(playlist, index)}>
                  {t("play_now")}
                </button>
              )}
              <button type="button" className="small-button danger" aria-label={t("remove")} title={t("remove")} disabled={busy} onClick={() => radio.removeItem(playlist, index)}>
                <Trash2 size={14} />
              </button>
            </div>
          </li>
        );
      })}
    </ol>
  );
}

function PlaylistCard(props: ConsoleProps & { playlist: RadioPlaylist }) {
  const { radio, state, t, playlist } = props;
  const open = state.expanded[playlist.id] === true;
  return (
    <article className="playlist-card">
      <div className="playlist-card-head">
        <button type="button" className="playlist-title" aria-expanded={open} onClick={() => radio.toggleExpanded(playlist)}>
          <strong>{playlist.name}</strong>
          <small className="muted">
            {playlist.items.length} {t("items")}
          </small>
        </button>
        <div className="row playlist-card-actions">
          <label className="check">
            <input type="checkbox" checked={playlist.repeat === true} disabled={state.busy} onChange={(event) => radio.setRepeat(playlist, event.target.checked)} />
            <Repeat size={15} />
            <span>{t("radio_repeat_playlist")}</span>
          </label>
          <button type="button" className="primary" disabled={state.busy || playlist.items.length === 0} onClick={() => radio.playPlaylist(playlist, 0)}>
            <Play size={16} /> {t("radio_play_playlist")}
          </button>
          <button type="button" className="icon-button danger" aria-label={t("delete")} title={t("delete")} disabled={state.busy} onClick={() => radio.deletePlaylist(playlist)}>
            <Trash2 size={16} />
          </button>
        </div>
      </div>
      {open && <PlaylistItems {...props} />}
    </article>
  );
}

export function PlaylistsPanel(props: ConsoleProps) {
  const { radio, state, t } = props;
  const { playlists } = state.library;
  return (
    <section className="panel stack radio-playlists">
      <SectionHead eyebrow={t("radio_playlists")} title={t("local_playlists")}>
        <span className="badge subtle">
          <Upload size={14} /> {t("local_only")}
        </span>
      </SectionHead>
      <p className="muted">{t("playlist_local_help")}</p>
      <div className="playlist-create">
        <input
          aria-label={t("radio_playlist_name")}
          placeholder={t("radio_playlist_name")}
          value={state.playlistName}
          onChange={(event) => radio.update({ playlistName: event.target.value })}
        />
        <button type="button" disabled={state.busy || state.playlistName.trim() === ""} onClick={() => radio.createPlaylist()}>
          {t("radio_create_playlist")}
        </button>
        <select
          aria-label={t("radio_add_to_playlist")}
          value={state.targetPlaylist ?? ""}
          onChange={(event) => radio.update({ targetPlaylist: event.target.value || null })}
        >
          <option value="">{t("radio_add_to_playlist")}</option>
          {playlists.map((playlist) => (
            <option key={playlist.id} value={playlist.id}>
              {playlist.name}
            </option>
          ))}
        </select>
      </div>
      {playlists.length === 0 ? (
        <p className="empty">{t("empty_playlists")}</p>
      ) : (
        playlists.map((playlist) => <PlaylistCard key={playlist.id} {...props} playlist={playlist} />)
      )}
    </section>
  );
}
