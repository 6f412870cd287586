import type { Release, subscribe as bridgeSubscribe } from "../bridge";
import type { RadioConsole, TxLevelEvent } from "./console";
import { onTransferProgress } from "./transferFlow";
import type { TransferProgressEvent } from "./transfers";
import type { MediaEndedEvent, ProgressEvent } from "./transport";
import type { AnalysisEvent, ToolProgressEvent } from "./youtube";
import { onAnalysisProgress, onToolProgress } from "./youtubeImport";

// Opens the console for as long as the view shows it: its reload, its transfer poll and its
// six events.
export function openConsole(radio: RadioConsole, subscribe: typeof bridgeSubscribe): Release {
  const close = radio.open();
  const releases = [
    subscribe<ProgressEvent>("radio-progress", (event) => radio.onProgress(event)),
    subscribe<MediaEndedEvent>("radio-media-ended", (event) => void radio.onMediaEnded(event)),
    subscribe<TxLevelEvent>("radio-tx-level", (event) => radio.onTxLevel(event)),
    subscribe<TransferProgressEvent>("radio-transfer-progress", (event) => onTransferProgress(radio, event)),
    subscribe<AnalysisEvent>("youtube-analysis-progress", (event) => onAnalysisProgress(radio, event)),
    subscribe<ToolProgressEvent>("yt-dlp-progress", (event) => onToolProgress(radio, event)),
  ];
  return () => {
    releases.forEach((release) => release());
    close();
  };
}
