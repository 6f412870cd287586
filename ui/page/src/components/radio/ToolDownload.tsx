import { formatSize } from "../../radio/format";
import type { ConsoleProps } from "./props";

// The first YouTube import fetches the yt-dlp program, tens of megabytes: how far it has come.
export function ToolDownload({ state, t }: Pick<ConsoleProps, "state" | "t">) {
  const download = state.youtube.toolDownload;
  if (download === null) return null;
  const { bytes, total } = download;
  return (
    <div className="youtube-tool-download muted" role="status">
      <span>{t("youtube_tool_download")}</span>
      {total !== null && total > 0 && <progress max={total} value={Math.min(bytes, total)} />}
      <span className="numeric">
        {formatSize(bytes)}
        {total !== null && ` / ${formatSize(total)}`}
      </span>
    </div>
  );
}
